"""The JSON forms of the classic records: number layouts, the reader's messages and positions."""

import math
import re

import pytest
from hypothesis import given, settings
from hypothesis import strategies as st

import quenlith as ql


@pytest.mark.parametrize(
    "value, text",
    [
        (1e16, "1e16"),
        (1e15, "1000000000000000.0"),
        (1e-5, "0.00001"),
        (1e-6, "1e-6"),
        (3, "3.0"),
        (3.0, "3.0"),
        (1.5, "1.5"),
        (0.0, "0.0"),
        (-0.0, "-0.0"),
        (2.5e20, "2.5e20"),
        (1.5e-7, "1.5e-7"),
        (-123.25, "-123.25"),
        (math.nan, "null"),
        (math.inf, "null"),
        (-math.inf, "null"),
    ],
)
def test_json_number_layout(value, text):
    assert ql.SolvingTime(solve=value).to_json() == '{"preprocess":null,"solve":' + text + ',"postprocess":null}'
    assert ql.Evaluation(energy=[value]).to_json().startswith('{"energy":[' + text + "]")


@pytest.mark.parametrize(
    "name, escaped",
    [('a"b', r'"a\"b"'), ("a\\b", r'"a\\b"'), ("\n\t\r\b\f", r'"\n\t\r\b\f"'), ("\x01\x1f", r'"\u0001\u001f"'), ("é", '"é"')],
)
def test_json_string_escapes(name, escaped):
    text = ql.Evaluation(penalty={name: [1.0]}).to_json()
    assert text.endswith('"penalty":{' + escaped + ":[1.0]}}")
    assert ql.Evaluation.from_json(text).penalty.keys() == {name}


# (text, message pattern): messages are exact, positions are matched where the reader may choose.
POS = r" at line \d+ column \d+$"
READER_CASES = [
    ("", "EOF while parsing a value"),
    ("   ", "EOF while parsing a value"),
    ("{", "EOF while parsing an object"),
    ('{"preprocess"', "EOF while parsing an object"),
    ('{"preprocess":', "EOF while parsing a value"),
    ("[", "EOF while parsing a list"),
    ("[1", "EOF while parsing a list"),
    ('{"a', "EOF while parsing a string"),
    ('{"a" 1}', "expected `:`"),
    ("[1 2]", "expected `,` or `]`"),
    ('{"a":1 "b":2}', r"expected `,` or `\}`"),
    ("[x]", "expected value"),
    ('{"a":tru}', "expected ident"),
    ("{1:2}", "key must be a string"),
    ('{"a":1,}', "trailing comma"),
    ("[1,2,3,]", "trailing comma"),
    ("{} x", "trailing characters"),
    ("{}{}", "trailing characters"),
    ('{"a":-}', "invalid number"),
    ('{"a":01}', "invalid number"),
    ('{"a":1.}', "invalid number"),
    ('{"solve":1e400}', "number out of range"),
    ('{"solve":-1e400}', "number out of range"),
    ('{"solve":10000e305}', "number out of range"),
    ('{"solve":100000000000000000000000e290}', "number out of range"),
    ('{"a\\q":1}', "invalid escape"),
    ('{"a\\uzzzz":1}', "invalid escape"),
    ('{"a\\udc00":1}', "invalid unicode code point"),
    ('{"a\\ud800\\u0041":1}', "lone leading surrogate in hex escape"),
    ('{"a\\ud800x":1}', "unexpected end of hex escape"),
    ('{"a\x01":1}', r"control character \(\\u0000-\\u001F\) found while parsing a string"),
    ('{"solve":"1"}', 'invalid type: string "1", expected f64'),
    ('{"solve":true}', "invalid type: boolean `true`, expected f64"),
    ('{"solve":[1]}', "invalid type: sequence, expected f64"),
    ('{"solve":{}}', "invalid type: map, expected f64"),
    ("1", "invalid type: integer `1`, expected struct PySolvingTime"),
    ("null", "invalid type: null, expected struct PySolvingTime"),
    ('"x"', 'invalid type: string "x", expected struct PySolvingTime'),
    ("[1,2]", "invalid length 2, expected struct PySolvingTime with 3 elements"),
    ("[1,2,3,4]", "trailing characters"),
    ('{"solve":1,"solve":2}', "duplicate field `solve`"),
]


# Numbers beyond the range of a double: too large is an error, too small reads as a zero of its sign.
@pytest.mark.parametrize(
    "text, value",
    [
        ("1e-400", 0.0),
        ("-1e-400", -0.0),
        ("0.0001e-320", 0.0),
        ("1e-99999999999999999999", 0.0),
        ("5e-324", 5e-324),
        ("1000e305", 1e308),
        ("0.1e309", 1e308),
        ("0e999999999999", 0.0),
        ("2.5E-1", 0.25),
        ("-0.0", -0.0),
    ],
)
def test_reader_number_edges(text, value):
    got = ql.SolvingTime.from_json('{"solve":' + text + "}").solve
    assert got == value and math.copysign(1.0, got) == math.copysign(1.0, value)


@pytest.mark.parametrize("text, message", READER_CASES)
def test_reader_messages(text, message):
    with pytest.raises(ValueError, match="^" + message + POS):
        ql.SolvingTime.from_json(text)


@pytest.mark.parametrize(
    "text, message",
    [
        ("{} x", "trailing characters at line 1 column 4"),
        ("{\n\n  x", "key must be a string at line 3 column 3"),
        ('{"solution":{"Dense":{}}}', "missing field `num_occurrences` at line 1 column 25"),
        ("[1,2]", "invalid length 2, expected struct PySolvingTime with 3 elements at line 1 column 5"),
    ],
)
def test_reader_positions(text, message):
    cls = ql.Record if "solution" in text else ql.SolvingTime
    with pytest.raises(ValueError) as info:
        cls.from_json(text)
    assert str(info.value) == message


def test_reader_nesting_limit():
    ok = '{"x":' + "[" * 126 + "]" * 126 + "}"
    assert ql.SolvingTime.from_json(ok) == ql.SolvingTime()
    too_deep = '{"x":' + "[" * 127 + "]" * 127 + "}"
    with pytest.raises(ValueError, match="^recursion limit exceeded" + POS):
        ql.SolvingTime.from_json(too_deep)
    # A huge depth is refused without exhausting the stack.
    with pytest.raises(ValueError, match="recursion limit exceeded"):
        ql.Evaluation.from_json('{"x":' + "[" * 1_000_000)


DEPTH = 100_000
DEEP_VALUES = {
    "arrays": "[" * DEPTH + "]" * DEPTH,
    "objects": '{"a":' * DEPTH + "1" + "}" * DEPTH,
}
# Each reader with a member that takes any JSON value: the free-form metadata, or an unknown member,
# which the typed readers skip.
JSON_READERS = {
    "SampleSet": (ql.SampleSet.from_json, "metadata"),
    "Record": (ql.Record.from_json, "unknown"),
    "Evaluation": (ql.Evaluation.from_json, "unknown"),
    "SolvingTime": (ql.SolvingTime.from_json, "unknown"),
    "SystemTime": (ql.SystemTime.from_json, "unknown"),
    "MeasuringTime": (ql.MeasuringTime.from_json, "unknown"),
}


# Every reader of JSON text refuses a deep nesting with a ValueError and the process lives on: a typed
# reader may refuse the whole text by its type first, a member that takes any value by its depth.
@pytest.mark.parametrize("where", ["whole text", "member"])
@pytest.mark.parametrize("deep", DEEP_VALUES.values(), ids=list(DEEP_VALUES))
@pytest.mark.parametrize("read, member", JSON_READERS.values(), ids=list(JSON_READERS))
def test_deep_json_is_refused(read, member, deep, where):
    text = deep if where == "whole text" else '{"' + member + '":' + deep + "}"
    with pytest.raises(ValueError) as info:
        read(text)
    if where == "member":
        assert re.search("(?i)recursion|depth", str(info.value))


@pytest.mark.parametrize("text", ["{}", " {\n} \r\n\t", '{"unknown":[1,{"a":null,"b":[true,false]}]}'])
def test_reader_whitespace_and_unknown_members(text):
    assert ql.SolvingTime.from_json(text) == ql.SolvingTime()


def test_reader_surrogate_pair_and_escapes():
    e = ql.Evaluation.from_json(
        '{"energy":[],"objective":[],"constraint_violations":{"\\ud83d\\ude00\\/\\u00e9":[1]},'
        '"constraint_forall":{},"constraint_values":[],"penalty":{}}'
    )
    assert list(e.constraint_violations) == ["😀/é"]


def test_from_json_argument_must_be_str():
    with pytest.raises(TypeError, match="^argument 'json': 'bytes' object cannot be converted to 'PyString'$"):
        ql.Record.from_json(b"{}")


finite = st.floats(allow_nan=False, allow_infinity=False)


@settings(max_examples=300, deadline=None)
@given(st.lists(finite, max_size=5), st.dictionaries(st.text(max_size=4), st.lists(finite, max_size=3), max_size=3))
def test_evaluation_json_round_trip(energy, penalty):
    e = ql.Evaluation(energy=energy, penalty=penalty)
    back = ql.Evaluation.from_json(e.to_json())
    assert back == e
    assert [math.copysign(1, v) for v in back.energy] == [math.copysign(1, v) for v in energy]


@settings(max_examples=300, deadline=None)
@given(finite)
def test_json_number_reads_back_as_python_does(value):
    text = ql.SolvingTime(solve=value).to_json()
    number = text.split('"solve":')[1].split(",")[0]
    assert float(number) == value
    digits = number.lstrip("-")
    if value != 0 and (abs(value) < 1e-5 or abs(value) >= 1e16):
        assert "e" in digits and "+" not in digits
    else:
        assert "e" not in digits and "." in digits
