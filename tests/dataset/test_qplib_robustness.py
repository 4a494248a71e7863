"""No file crashes the reader: damaged variants of valid files load or raise an orderly exception."""
import pytest
from hypothesis import HealthCheck, given, settings
from hypothesis import strategies as st

from qplib_support import GENERAL, INTEGER, MIXED, QUADRATIC_CRLF, write

import quenlith as ql

SOURCES = [MIXED.encode(), INTEGER.encode(), GENERAL.encode(), QUADRATIC_CRLF.encode()]
TOKENS = [b"0", b"1", b"-1", b"2", b"4", b"99", b"0 0", b"1 1 1", b"1 1 1 1", b"1e308", b"nan", b"-inf",
          b"18446744073709551615", b"2147483648", b"QMQ", b"LBN", b"maximize", b"#", b"", b"\xff", b"\t"]


@st.composite
def damaged(draw):
    lines = draw(st.sampled_from(SOURCES)).split(b"\n")
    for _ in range(draw(st.integers(1, 4))):
        k = draw(st.integers(0, len(lines) - 1))
        action = draw(st.sampled_from(["delete", "duplicate", "replace", "token"]))
        if action == "delete" and len(lines) > 1:
            del lines[k]
        elif action == "duplicate":
            lines.insert(k, lines[k])
        elif action == "replace":
            lines[k] = draw(st.binary(max_size=12))
        else:
            lines[k] = draw(st.sampled_from(TOKENS)) + b" " + draw(st.sampled_from(TOKENS))
    return b"\n".join(lines)


@settings(max_examples=200, deadline=None, suppress_health_check=[HealthCheck.function_scoped_fixture])
@given(data=damaged())
def test_qplib_damaged_files_never_crash(tmp_path, data):
    path = write(tmp_path, data)
    try:
        result = ql.load_qplib(path, True)
    except (ValueError, ql.ModelingError):
        return
    problem, instance_data, extra = result
    assert type(problem) is ql.Problem and len(instance_data) == 44 and len(extra) == 8


@pytest.mark.parametrize("data", [b"\x00" * 100, b"\n" * 10000, b"x" * 100000, bytes(range(256)) * 8])
def test_qplib_odd_bytes(tmp_path, data):
    with pytest.raises(ValueError):
        ql.load_qplib(write(tmp_path, data))
