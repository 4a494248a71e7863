import hashlib
import io
import os
import zipfile
import zlib

import pytest

from build_under_test import run_python
from dataset_support import CLASSES, serve
import zstandard

from zipbuild import Entry, build

Qplib = CLASSES["qplib"]
PREFIX = "Failed to setup QPLIB dataset: "
TEXT = b"NAME x\n" * 50


def install(server, archive):
    """Sets up Qplib from `archive`; returns the error text (or None) and the folder's files."""
    serve(server, Qplib, "file/" + server.put(archive), archive)
    try:
        Qplib(verbose=False)
        error = None
    except ValueError as e:
        error = str(e)
    return error


def files(folder):
    if not folder.exists():
        return None
    return {p.name: p.read_bytes() for p in folder.iterdir()}


def python_zip(method, members):
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", compression=method) as z:
        for name, data in members:
            z.writestr(name, data)
    return out.getvalue()


@pytest.mark.parametrize("archive", [
    build([Entry("x.qplib", TEXT, 0)]),
    build([Entry("x.qplib", TEXT, 8)]),
    build([Entry("x.qplib", TEXT, 12)]),
    build([Entry("x.qplib", TEXT, 93)]),
    build([Entry("x.qplib", TEXT, 93)], zip64=True),
    build([Entry("x.qplib", TEXT, 8)], comment=b"a trailing archive comment"),
    python_zip(zipfile.ZIP_STORED, [("x.qplib", TEXT)]),
    python_zip(zipfile.ZIP_DEFLATED, [("x.qplib", TEXT)]),
    python_zip(zipfile.ZIP_BZIP2, [("x.qplib", TEXT)]),
], ids=["stored", "deflate", "bzip2", "zstd", "zip64", "comment", "py-stored", "py-deflate", "py-bzip2"])
def test_each_method_extracts(server, isolated_data_dir, archive):
    assert install(server, archive) is None
    assert files(isolated_data_dir / "qplib") == {"x.qplib": TEXT}


@pytest.mark.parametrize("entries, expected", [
    ([], {}),
    # Flat by last component; a later entry of the same name wins.
    ([Entry("a/x.qplib", b"first"), Entry("b/x.qplib", b"second")], {"x.qplib": b"second"}),
    ([Entry("../../x.qplib", b"up")], {"x.qplib": b"up"}),
    ([Entry("/abs/x.qplib", b"abs")], {"x.qplib": b"abs"}),
    ([Entry("data\\sub\\x.qplib", b"back")], {"x.qplib": b"back"}),
    ([Entry(b"x.qplib\x00.txt", b"nul")], {"x.qplib": b"nul"}),
    # Only the suffix, case-sensitively; folders are skipped.
    ([Entry("x.QPLIB", b"u"), Entry("y.qplib/"), Entry("notes.txt", b"n")], {}),
    # A name that is only the suffix names no instance.
    ([Entry(".qplib", b"e"), Entry("sub/.qplib", b"e"), Entry("y.qplib", b"y")], {"y.qplib": b"y"}),
    # Names not marked UTF-8 are code page 437.
    ([Entry(b"caf\x82.qplib", b"cp")], {"café.qplib": b"cp"}),
    ([Entry("über.qplib", b"utf")], {"über.qplib": b"utf"}),
])
def test_entry_names(server, isolated_data_dir, entries, expected):
    assert install(server, build(entries)) is None
    assert files(isolated_data_dir / "qplib") == expected


@pytest.mark.parametrize("archive, expected", [
    (b"<html>" + b"x" * 94, "invalid Zip archive: Could not find central directory end"),
    (b"PK\x05\x06", "invalid Zip archive: Invalid zip header"),
    (build([Entry("x.qplib", TEXT, 8)])[:-30], "invalid Zip archive: Could not find central directory end"),
    (build([Entry("x.qplib", TEXT, 7)]), "unsupported Zip archive: Compression method not supported"),
    (build([Entry("x.qplib", TEXT, 8, flags=1)]), "unsupported Zip archive: Password required to decrypt file"),
    (build([Entry("x.qplib", TEXT, local_signature=0x01020304)]), "invalid Zip archive: Invalid local file header"),
    (build([Entry("x.qplib", TEXT, 8, crc=1)]), "Invalid checksum"),
    (build([Entry("x..y.qplib", TEXT)]), "invalid Zip archive: Invalid file name in archive: invalid instance "
                                        "name 'x..y.qplib': a name must not contain a path separator or \"..\""),
    # A name marked UTF-8 that is not: shown with replacement characters.
    (build([Entry(b"x..\xff.qplib", TEXT, flags=0x800)]), "invalid Zip archive: Invalid file name in archive: "
                                                          "invalid instance name 'x..\ufffd.qplib': a name must "
                                                          "not contain a path separator or \"..\""),
], ids=["html", "short", "truncated", "method", "encrypted", "local-header", "crc", "dots", "bad-utf8"])
def test_archive_errors(server, isolated_data_dir, archive, expected):
    assert install(server, archive) == PREFIX + expected
    # Nothing is left that a later construction would take for a complete cache.
    assert files(isolated_data_dir / "qplib") is None
    assert [p.name for p in isolated_data_dir.iterdir()] == []


def damaged(method):
    archive = bytearray(build([Entry("x.qplib", TEXT, method)]))
    start = 30 + len("x.qplib")
    for i in range(start + 4, start + 12):
        archive[i] ^= 0x5A
    return bytes(archive)


@pytest.mark.parametrize("method", [8, 12, 93])
def test_damaged_streams_are_orderly_errors(server, isolated_data_dir, method):
    error = install(server, damaged(method))
    assert error.startswith(PREFIX) and error != PREFIX
    assert files(isolated_data_dir / "qplib") is None


def test_central_directory_out_of_range(server, isolated_data_dir):
    archive = bytearray(build([Entry("x.qplib", TEXT)]))
    archive[-6:-2] = (10**9).to_bytes(4, "little")  # the directory's offset
    assert install(server, bytes(archive)) == PREFIX + "invalid Zip archive: Invalid central directory size or offset"


def test_huge_entry_count_is_refused_without_allocating(server):
    archive = bytearray(build([Entry("x.qplib", TEXT)]))
    archive[-12:-10] = (0xFFFE).to_bytes(2, "little")
    archive[-14:-12] = (0xFFFE).to_bytes(2, "little")
    assert install(server, bytes(archive)) == PREFIX + "invalid Zip archive: Invalid central directory size or offset"


def test_zip64_without_its_end_record(server):
    archive = bytearray(build([Entry("x.qplib", TEXT)], zip64=True))
    end64 = archive.rfind(b"PK\x06\x06")
    archive[end64:end64 + 4] = b"XXXX"
    assert install(server, bytes(archive)) == PREFIX + "invalid Zip archive: Could not find ZIP64 central directory end"


def declaring(size, count=1):
    """A ZIP64 archive of `count` entries, each declaring `size` bytes of content (each holds TEXT)."""
    archive = bytearray(build([Entry(f"p{i}.qplib", TEXT, 8) for i in range(count)], zip64=True))
    at = archive.find(b"PK\x01\x02")
    for _ in range(count):
        extra = at + 46 + int.from_bytes(archive[at + 28:at + 30], "little")  # the entry's ZIP64 field
        archive[extra + 4:extra + 12] = size.to_bytes(8, "little")
        at = archive.find(b"PK\x01\x02", at + 1)
    return bytes(archive)


@pytest.mark.parametrize("size, expected", [
    (10, "entry content is longer than its declared size"),
    (len(TEXT) + 1, "entry content is shorter than its declared size"),
    # More than any file system here holds: refused before anything is decompressed.
    (1 << 60, "No space left on device (os error 28)"),
])
def test_declared_size_bounds_the_content(server, isolated_data_dir, size, expected):
    assert install(server, declaring(size)) == PREFIX + expected
    assert [p.name for p in isolated_data_dir.iterdir()] == []


def test_entries_that_together_outgrow_the_disk_are_refused_before_writing(server, isolated_data_dir, tmp_path):
    # Each entry alone would fit in the free space; all of them would not.
    free = os.statvfs(tmp_path).f_bavail * os.statvfs(tmp_path).f_frsize
    assert install(server, declaring(free // 1000 + 1, count=1001)) == PREFIX + "No space left on device (os error 28)"
    assert [p.name for p in isolated_data_dir.iterdir()] == []


@pytest.mark.parametrize("method", [0, 8, 12, 93])
def test_large_entries_pass_in_pieces(server, isolated_data_dir, method):
    data = b"".join(hashlib.sha256(b"%d" % i).digest() for i in range(20_000))  # 640 kB
    assert install(server, build([Entry("big.qplib", data, method), Entry("x.qplib", TEXT, method)])) is None
    assert files(isolated_data_dir / "qplib") == {"big.qplib": data, "x.qplib": TEXT}


# A child process whose address space is capped well below the content of the entry it extracts.
BOMB_CHILD = r"""
import os, resource
from quenlith import _quenlith

os.environ["XDG_DATA_HOME"] = {data!r}
Q = _quenlith.dataset.Qplib
Q._set_archive_source({url!r}, {digest!r}, {ca!r})
with open("/proc/self/status") as f:
    used = next(int(line.split()[1]) * 1024 for line in f if line.startswith("VmSize:"))
resource.setrlimit(resource.RLIMIT_AS, (used + (128 << 20), resource.RLIM_INFINITY))
Q(verbose=False)
print(os.path.getsize(os.path.join({data!r}, "quenlith", "dataset", "qplib", "bomb.qplib")))
"""


def test_an_entry_far_larger_than_memory_allowed_extracts(server, tmp_path):
    size = 384 << 20
    packer, crc, zeros = zstandard.ZstdCompressor().compressobj(), 0, bytes(1 << 20)
    pieces = []
    for _ in range(size >> 20):
        pieces.append(packer.compress(zeros))
        crc = zlib.crc32(zeros, crc)
    packed = b"".join(pieces) + packer.flush()
    archive = build([Entry("bomb.qplib", method=93, crc=crc, packed=packed, size=size)])
    name = server.put(archive)
    code = BOMB_CHILD.format(data=str(tmp_path / "child"),
                             url=server.url("file/" + name), digest=hashlib.sha256(archive).hexdigest(),
                             ca=server.ca_file)
    done = run_python(code, capture_output=True, timeout=120)
    assert (done.returncode, done.stderr.decode(), done.stdout.strip()) == (0, "", str(size).encode())


def test_many_entries_of_every_method(server, isolated_data_dir):
    entries = [Entry(f"dir{i % 3}/p{i}.qplib", bytes([i]) * (i * 300), [0, 8, 12, 93][i % 4]) for i in range(40)]
    assert install(server, build(entries, zip64=True)) is None
    assert files(isolated_data_dir / "qplib") == {f"p{i}.qplib": bytes([i]) * (i * 300) for i in range(40)}
