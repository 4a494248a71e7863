"""load_mps: its signature, argument and file errors, the reader's error texts, and the input forms
(gzip, plain text, damaged data)."""
import gc
import gzip
import os
import pathlib
import zlib

import pytest

import quenlith as ql

from mps_files import mps_data_dir

SMALL = """NAME small
ROWS
 N obj
 L c1
COLUMNS
 x obj 1 c1 2
RHS
 rhs c1 4
ENDATA
"""


def test_signature_and_doc():
    assert ql.load_mps.__text_signature__ == "(path)"
    assert ql.load_mps.__doc__ == "Load a MPS file as a set of `Problem` and dictionary for instance data"
    assert "load_mps" in ql.__all__


def test_returns_problem_and_dict(write_mps):
    result = ql.load_mps(write_mps(SMALL))
    assert type(result) is tuple and len(result) == 2
    problem, data = result
    assert type(problem) is ql.Problem and problem.name == "small"
    assert type(data) is dict and data["nr"] == 1


def test_path_keyword_and_str_of_path_object(write_mps):
    path = write_mps(SMALL)
    assert ql.load_mps(path=path)[0].name == "small"
    assert ql.load_mps(str(pathlib.Path(path)))[0].name == "small"


@pytest.mark.parametrize(
    "call, message",
    [
        (lambda: ql.load_mps(), "missing"),
        (lambda: ql.load_mps(pathlib.Path("x.mps.gz")), "argument 'path'"),
        (lambda: ql.load_mps(b"x.mps.gz"), "argument 'path'"),
        (lambda: ql.load_mps(None), "argument 'path'"),
        (lambda: ql.load_mps("a", "b"), "positional argument"),
    ],
)
def test_argument_errors(call, message):
    with pytest.raises(TypeError, match=message):
        call()


def test_path_without_utf8_form():
    with pytest.raises(UnicodeEncodeError):
        ql.load_mps("bad\udcffname.mps.gz")


@pytest.mark.parametrize(
    "path, message",
    [
        ("/nonexistent/dir/model.mps.gz", "No such file or directory (os error 2): /nonexistent/dir/model.mps.gz"),
        ("with\0nul.mps.gz", "file name contained an unexpected NUL byte"),
        ("/", "Is a directory (os error 21)"),
    ],
)
def test_file_errors(path, message):
    with pytest.raises(ValueError) as info:
        ql.load_mps(path)
    assert str(info.value) == message


HEAD = "NAME t\nROWS\n N obj\n E e1\n L l1\n G g1\nCOLUMNS\n"


@pytest.mark.parametrize(
    "text, message",
    [
        (HEAD + " x zz 1\n", "Unknown row name: zz"),
        (HEAD + " x obj 1 zz 2\n", "Unknown row name: zz"),
        (HEAD + "RANGES\n rng zz 1\n", "Unknown row name: zz"),
        ("ROWS\n X r\n", "Invalid row type: X"),
        ("ROWS\n n r\n", "Invalid row type: n"),
        ("BOUNDS\n SC bnd x 1\n", "Invalid bound type: SC"),
        ("NAME t\n N obj\n", "Invalid header line:  N obj"),
        ("ROWS\n\tN obj\n", "Invalid header line: N obj"),
        ("FOO  \n", "Invalid header line: FOO"),
        ("rows\n", "Invalid header line: rows"),
        ("ROWS\n N obj\nENDATA\nNONSENSE\n", "Invalid header line: NONSENSE"),
        (HEAD + " M 'MARKER' 'INTXX'\n", "Invalid marker in COLUMN section: 'INTXX'"),
        ("OBJSENSE MAXIMIZE\n", "Invalid OBJSENSE: MAXIMIZE"),
        ("OBJSENSE\n    max\n", "Invalid OBJSENSE: max"),
        ("OBJSENSE\nROWS\n N obj\n", "Invalid OBJSENSE: N"),
        (HEAD + " x obj 1,5\n", "invalid float literal"),
        (HEAD + " x obj nan(1)\n", "invalid float literal"),
        (HEAD + " x zz abc\n", "invalid float literal"),
        (HEAD + "RHS\n rhs e1 one\n", "invalid float literal"),
        (HEAD + "BOUNDS\n UP bnd x one\n", "invalid float literal"),
        (HEAD + "RANGES\n rng e1 0\n", "RANGES with 0.0 is not supported"),
        (HEAD + "RANGES\n rng e1 -0.0\n", "RANGES with 0.0 is not supported"),
        # Data lines whose fields do not fit their section.
        ("ROWS\n N obj extra\n", "Invalid data line in ROWS section: N obj extra"),
        ("ROWS\n N\n", "Invalid data line in ROWS section: N"),
        (HEAD + " x obj\n", "Invalid data line in COLUMNS section: x obj"),
        (HEAD + " x obj 1 e1\n", "Invalid data line in COLUMNS section: x obj 1 e1"),
        (HEAD + " M 'MARKER'\n", "Invalid data line in COLUMNS section: M 'MARKER'"),
        (HEAD + "RHS\n rhs e1\n", "Invalid data line in RHS section: rhs e1"),
        (HEAD + "RANGES\n rng e1 1 l1 2 g1\n", "Invalid data line in RANGES section: rng e1 1 l1 2 g1"),
        ("BOUNDS\n UP bnd\n", "Invalid data line in BOUNDS section: UP bnd"),
        ("BOUNDS\n LO bnd x\n", "Invalid data line in BOUNDS section: LO bnd x"),
        ("BOUNDS\n BV\n", "Invalid data line in BOUNDS section: BV"),
    ],
)
def test_reader_errors(write_mps, text, message):
    with pytest.raises(ValueError) as info:
        ql.load_mps(write_mps(text))
    assert str(info.value) == message


def test_plain_text_file_reads_like_gzip(write_mps):
    gz_problem, gz_data = ql.load_mps(write_mps(SMALL))
    problem, data = ql.load_mps(write_mps(SMALL, plain=True))
    assert problem.name == gz_problem.name == "small"
    assert repr(problem.constraints) == repr(gz_problem.constraints)
    assert data.keys() == gz_data.keys() and data["b"] == gz_data["b"] == [0.0, 4.0]


def test_a_file_of_only_endata_is_the_empty_model(write_mps):
    problem, data = ql.load_mps(write_mps("ENDATA\n", plain=True))
    assert data == {"ni": 0, "nb": 0, "nr": 0, "b": [], "eq_idx": [], "lte_idx": [], "gte_idx": []}
    assert problem.name == "" and problem.constraints == {} and problem.sense == ql.ProblemSense.MINIMIZE


def _cut(before):
    """SMALL up to the start of the line `before`."""
    return SMALL[: SMALL.index(before)]


@pytest.mark.parametrize("plain", [True, False], ids=["plain", "gzip"])
@pytest.mark.parametrize(
    "text",
    [
        _cut(" L c1"),  # inside ROWS
        _cut("RHS"),  # inside COLUMNS
        _cut("ENDATA"),  # before ENDATA
        _cut("ENDATA").rstrip("\n"),  # before ENDATA, the last line without its line feed
        "* a comment\n\n",  # no line but a comment and a blank one
        "",  # empty
        # Cut inside a line: the half line is not valid, and no ENDATA came before it.
        _cut("obj 1 c1"),  # " x " alone
        _cut("c1 4"),  # " rhs " alone
        _cut("ENDATA") + "BOUNDS\n UP bnd x",  # no value
        _cut("ENDATA") + "BOUNDS\n U",  # half a bound type
        _cut("ENDATA") + "END",  # half the ENDATA line
        _cut("ENDATA").encode() + "* caf\u00e9".encode()[:-1],  # half a UTF-8 character
    ],
    ids=["inside ROWS", "inside COLUMNS", "before ENDATA", "last line without feed", "comment only", "empty",
         "inside a COLUMNS line", "inside an RHS line", "inside a BOUNDS line", "inside a bound type",
         "inside ENDATA", "inside a character"],
)
def test_a_file_cut_before_endata_is_refused(write_mps, text, plain):
    path = write_mps(text, plain=plain)
    with pytest.raises(ValueError) as info:
        ql.load_mps(path)
    assert info.value.args == (f"unexpected end of file before ENDATA: {path}",)


@pytest.mark.parametrize("plain", [True, False], ids=["plain", "gzip"])
@pytest.mark.parametrize(
    "text, rows",
    [
        ("ROWS\n N obj\n L c\nENDATA", 2),  # the ENDATA line without its line feed
        ("ROWS\n N obj\n L c\n\tENDATA  \n", 2),  # a header line indented by a tab
        # A data line after ENDATA ends the read: nothing after it is read.
        ("ROWS\n N obj\n L c\nENDATA\n this line ends the read\nNONSENSE\n", 2),
        # A section keyword after ENDATA reopens its section, and the file may end there.
        ("ROWS\n N obj\nENDATA\nROWS\n L c\n G d\n", 3),
    ],
    ids=["no final feed", "tab-indented", "data line after ENDATA", "section after ENDATA"],
)
def test_files_with_an_endata_line_read(write_mps, text, rows, plain):
    _, data = ql.load_mps(write_mps(text, plain=plain))
    assert len(data["b"]) == rows and data["lte_idx"] == [1]


END_BEFORE_ENDATA = "unexpected end of file before ENDATA: {path}"


@pytest.mark.parametrize("plain", [True, False], ids=["plain", "gzip"])
@pytest.mark.parametrize(
    "text, message",
    [
        # A line that is not valid keeps its own error when its line feed shows it was whole.
        (_cut("obj 1 c1") + "\n", "Invalid data line in COLUMNS section: x"),
        (_cut("ENDATA") + "BOUNDS\n U\n", "Invalid bound type: U"),
        # After ENDATA, a last line without its line feed is read as any other line.
        (SMALL + "NONSE", "Invalid header line: NONSE"),
        (SMALL.encode() + "* caf\u00e9".encode()[:-1], "invalid UTF-8 in line 10"),
    ],
    ids=["invalid line with its feed", "invalid bound type with its feed", "garbage after ENDATA",
         "half a character after ENDATA"],
)
def test_lines_that_are_not_a_cut_keep_their_error(write_mps, text, message, plain):
    with pytest.raises(ValueError) as info:
        ql.load_mps(write_mps(text, plain=plain))
    assert info.value.args == (message,)


def _decoded(data):
    """The text that the gzip members of `data` give up to where they stop."""
    text = b""
    while data[:2] == b"\x1f\x8b":
        member = zlib.decompressobj(16 + zlib.MAX_WBITS)
        text += member.decompress(data)
        if not member.eof:
            break
        data = member.unused_data
    return text


@pytest.mark.parametrize(
    "data",
    [SMALL.encode(), gzip.compress(SMALL.encode()), b"".join(gzip.compress(part) for part in
                                                             (SMALL[:40].encode(), SMALL[40:].encode()))],
    ids=["plain", "gzip", "two members"],
)
def test_a_file_cut_at_every_byte(tmp_path, data):
    # Until the ENDATA line is whole, every cut is a file cut short; a plain file may lose only the
    # final line feed, and gzip data cut after the ENDATA line keep the decoder's error.
    path = tmp_path / "cut.mps.gz"
    whole_endata = len(SMALL) - 1
    for n in range(len(data)):
        path.write_bytes(data[:n])
        text = data[:n] if data[:2] != b"\x1f\x8b" else _decoded(data[:n])
        try:
            ql.load_mps(str(path))
            outcome = None
        except ValueError as error:
            outcome = str(error)
        if data[:2] != b"\x1f\x8b" and n == whole_endata:
            expected = None
        elif b"ENDATA\n" in text:
            expected = "truncated gzip data: unexpected end of file"
        else:
            expected = END_BEFORE_ENDATA.format(path=path)
        assert (n, outcome) == (n, expected)


def _damaged_inputs():
    gz = gzip.compress(SMALL.encode())
    flipped_crc = bytearray(gz)
    flipped_crc[-6] ^= 0x55
    corrupt = bytearray(gz)
    corrupt[12] ^= 0xFF
    corrupt[13] ^= 0xFF
    bad_method = bytearray(gz)
    bad_method[2] = 7
    return [
        # Compressed data that stop before the ENDATA line are a file cut short; after it, the decoder's
        # error stands.
        ("truncated", gz[:-10], END_BEFORE_ENDATA),
        ("cut in the header", gz[:5], END_BEFORE_ENDATA),
        ("cut in the data", gz[:40], END_BEFORE_ENDATA),
        ("cut in the trailer", gz[:-4], "truncated gzip data: unexpected end of file"),
        ("bad checksum", bytes(flipped_crc), "corrupt gzip data: "),
        ("corrupt stream", bytes(corrupt), "corrupt gzip data: "),
        ("bad header", bytes(bad_method), "corrupt gzip data: unknown compression method"),
        ("invalid utf-8", gzip.compress(b"NAME ok\nROWS\n N \xff\xfe\n"), "invalid UTF-8 in line 3"),
        ("surrogate in plain text", b"NAME \xed\xa0\x80\n", "invalid UTF-8 in line 1"),
    ]


@pytest.mark.parametrize("label, data, message", _damaged_inputs(), ids=[c[0] for c in _damaged_inputs()])
def test_damaged_input_never_loads_partially(tmp_path, label, data, message):
    path = tmp_path / "damaged.mps.gz"
    path.write_bytes(data)
    with pytest.raises(ValueError) as info:
        ql.load_mps(str(path))
    assert str(info.value).startswith(message.format(path=path))


LINE_LIMIT = 1 << 26


def _ranged_beyond_the_file():
    # One row with 20000 coefficients, ranged 1000 times: each range copies the whole row.
    return ("ROWS\n N obj\n L r\nCOLUMNS\n" + "".join(f" x{k} r 1\n" for k in range(20000))
            + "RANGES\n" + " rng r 1\n" * 1000).encode()


@pytest.mark.parametrize(
    "make, message",
    [
        (lambda: b"NAME x\n" + b"y" * (LINE_LIMIT + 1), f"line 2 is longer than {LINE_LIMIT} bytes"),
        (lambda: b"y" * (2 * LINE_LIMIT), f"line 1 is longer than {LINE_LIMIT} bytes"),
        (_ranged_beyond_the_file, "RANGES rows copy more than the file's size allows"),
    ],
    ids=["endless line", "endless line without feed", "ranges beyond the file"],
)
def test_oversized_input_fails_in_order(tmp_path, make, message):
    # Small compressed files that would make the reader hold far more than they contain.
    path = tmp_path / "big.mps.gz"
    path.write_bytes(gzip.compress(make(), compresslevel=1))
    with pytest.raises(ValueError) as info:
        ql.load_mps(str(path))
    assert str(info.value) == message


def test_a_row_ranged_many_times(write_mps):
    # Every range makes a new row, named with one more underscore than the last free name.
    text = ("ROWS\n N obj\n L r\n L r__\nCOLUMNS\n x r 1 r__ 2\nRHS\n rhs r 1\nRANGES\n" + " rng r 1\n" * 300
            + "ENDATA\n")
    _, d = ql.load_mps(write_mps(text))
    assert len(d["b"]) == 303 and d["b"][3:] == [0.0] * 300
    assert d["er"][3:] == [[1.0]] * 300 and d["gte_idx"] == list(range(3, 303))


def _split(*cuts):
    """SMALL cut at the given texts (each cut falls at the start of its text), as bytes."""
    at = [SMALL.index(cut) for cut in cuts]
    return [SMALL[a:b].encode() for a, b in zip([0] + at, at + [len(SMALL)])]


def _members(*parts):
    return b"".join(gzip.compress(part) for part in parts)


def _stored_member(size, tail):
    """A stored (uncompressed) member exactly `size` bytes long: a long comment line, then `tail`."""
    for n in range(size - 18 - len(tail), 0, -1):
        member = gzip.compress(b"*" * n + b"\n" + tail, compresslevel=0)
        if len(member) == size:
            return member
    raise AssertionError(f"no stored member of {size} bytes")


READ_BUFFER = 1 << 18  # the reader reads the file this many bytes at a time


@pytest.mark.parametrize(
    "data",
    [
        _members(*_split("COLUMNS")),
        _members(*_split("obj 1 c1")),
        _members(*_split("ROWS", "c1 2\n")),
        _members(b"", *_split("RHS")[:1], b"", *_split("RHS")[1:], b""),
        # A member ending at, one byte before and two bytes before the end of a read.
        _stored_member(READ_BUFFER, _split("RHS")[0]) + gzip.compress(_split("RHS")[1]),
        _stored_member(READ_BUFFER - 1, _split("RHS")[0]) + gzip.compress(_split("RHS")[1]),
        _stored_member(READ_BUFFER - 2, _split("RHS")[0]) + gzip.compress(_split("RHS")[1]),
        # Bytes after the last member that do not start another one are not read.
        _members(*_split("COLUMNS")) + bytes(512),
        _members(*_split("COLUMNS")) + b"trailing garbage\n",
        _members(*_split("COLUMNS")) + b"\x1f",
    ],
    ids=["at a line start", "mid-line", "three members", "empty members", "member ends a read",
         "one byte left in a read", "two bytes left in a read", "zero padding", "trailing garbage",
         "a lone magic byte"],
)
def test_gzip_members_are_read_one_after_the_other(tmp_path, write_mps, data):
    path = tmp_path / "members.mps.gz"
    path.write_bytes(data)
    problem, loaded = ql.load_mps(str(path))
    expected_problem, expected = ql.load_mps(write_mps(SMALL, plain=True))
    assert problem.name == expected_problem.name == "small"
    assert repr(problem.constraints) == repr(expected_problem.constraints)
    assert repr(loaded) == repr(expected)


@pytest.mark.parametrize(
    "data, message",
    [
        (_members(*_split("COLUMNS"))[:-10], "unexpected end of file before ENDATA: "),
        (gzip.compress(_split("COLUMNS")[0]) + b"\x1f\x8b", "unexpected end of file before ENDATA: "),
        (_members(_split("COLUMNS")[0], b"") + gzip.compress(_split("COLUMNS")[1])[:20],
         "unexpected end of file before ENDATA: "),
        (_members(*_split("COLUMNS"))[:-8] + bytes([_members(*_split("COLUMNS"))[-8] ^ 0x55])
         + _members(*_split("COLUMNS"))[-7:], "corrupt gzip data: "),
        # What follows the non-member bytes is not read, a member included.
        (gzip.compress(_split("COLUMNS")[0]) + bytes(8) + gzip.compress(_split("COLUMNS")[1]),
         "unexpected end of file before ENDATA: "),
    ],
    ids=["last member cut short", "only the magic bytes", "member cut short after an empty one",
         "bad checksum in the last member", "a member after zero padding"],
)
def test_gzip_members_damaged(tmp_path, data, message):
    path = tmp_path / "members.mps.gz"
    path.write_bytes(data)
    with pytest.raises(ValueError) as info:
        ql.load_mps(str(path))
    assert str(info.value).startswith(message)


def test_crlf_line_ends_and_unicode_white_space(write_mps):
    text = "NAME \u3000spaced\u00a0\r\nROWS\r\n N\u3000obj\r\n L c1\r\nCOLUMNS\r\n x obj 1 c1 2\r\nENDATA\r\n"
    problem, data = ql.load_mps(write_mps(text))
    assert problem.name == "spaced"
    assert data["lte_idx"] == [1] and data["er"] == [[], [2.0]]


def test_two_calls_are_equal_and_independent(write_mps):
    path = write_mps(SMALL)
    (p1, d1), (p2, d2) = ql.load_mps(path), ql.load_mps(path)
    assert p1 is not p2 and d1 is not d2
    assert repr(p1.objective) == repr(p2.objective)
    assert d1.keys() == d2.keys()
    d1["b"].append(1.0)
    d1["ur"][0] = 7.0
    assert d2["b"] == [0.0, 4.0] and d2["ur"][0] == float("inf")


def test_real_invalid_files():
    folder = mps_data_dir()
    if folder is None:
        pytest.skip("the shared MPS data folder is absent")
    with pytest.raises(ValueError, match="^Invalid header line: "):
        ql.load_mps(os.path.join(folder, "garbage.mps.gz"))
    with pytest.raises(ValueError) as info:
        ql.load_mps(os.path.join(folder, "semi-integer.mps.gz"))
    assert str(info.value) == "Invalid bound type: SI"


@pytest.mark.parametrize("enabled", [True, False])
def test_garbage_collector_state_is_kept(write_mps, enabled):
    # The dict is built with the collector paused; the caller's setting comes back either way.
    path = write_mps(SMALL)
    was = gc.isenabled()
    try:
        gc.enable() if enabled else gc.disable()
        ql.load_mps(path)
        assert gc.isenabled() == enabled
    finally:
        gc.enable() if was else gc.disable()
