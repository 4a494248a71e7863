"""Numbers are read and written the same way whatever the process locale: a program that sets a
comma-decimal locale (as desktop and notebook programs often do) must not change what the JSON,
MPS and QPLIB readers read, nor what the writers and printers write."""
import gzip
import locale
import pathlib
import sys

import pytest

import quenlith as ql

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "dataset"))
from qplib_support import MIXED  # noqa: E402

COMMA_LOCALES = ("de_DE.UTF-8", "de_DE.utf8")


@pytest.fixture
def comma_locale():
    """The whole process under a locale whose decimal point is a comma; the old locale afterwards."""
    saved = locale.setlocale(locale.LC_ALL)
    for name in COMMA_LOCALES:
        try:
            locale.setlocale(locale.LC_ALL, name)
            break
        except locale.Error:
            continue
    else:
        pytest.skip("no comma-decimal locale is installed (scripts/setup.sh makes de_DE.UTF-8 as root)")
    try:
        assert locale.localeconv()["decimal_point"] == ","
        yield
    finally:
        locale.setlocale(locale.LC_ALL, saved)


EVALUATION_JSON = (
    '{"energy":[0.5,-0.001],"objective":[2.5,125.0],"constraint_violations":{"c":[0.25,0.0]},'
    '"constraint_forall":{},"constraint_values":[],"penalty":{}}'
)


def json_numbers(tmp_path):
    e = ql.Evaluation.from_json(EVALUATION_JSON.replace("125.0", "1.25e2"))
    times = ql.SolvingTime.from_json('{"preprocess":0.125,"solve":3.75,"postprocess":null}')
    return (e.energy.tolist(), e.objective.tolist(), e.constraint_violations["c"].tolist(), times.solve,
            e.to_json())


def mps_numbers(tmp_path):
    path = tmp_path / "decimals.mps.gz"
    path.write_bytes(gzip.compress(
        b"ROWS\n N obj\n L c\nCOLUMNS\n x obj 2.5 c 0.75\nRHS\n rhs c 1.5\nBOUNDS\n UP bnd x 3.25\n LO bnd x 0.5\n"
        b"ENDATA\n"))
    _, d = ql.load_mps(str(path))
    return d["cr"].tolist(), d["er"], d["b"], d["lr"].tolist(), d["ur"].tolist()


def qplib_numbers(tmp_path):
    path = tmp_path / "mixed.qplib"
    path.write_text(MIXED)
    _, d = ql.load_qplib(str(path))
    return d["q0_br"], d["b0_r"], d["r"]


def printed_numbers(tmp_path):
    e = ql.Placeholder("a") * 2.5 + 0.125
    return str(e), e._repr_latex_(), repr(ql.NumberLit(-1.5)), str(ql.SolvingTime(solve=2.5))


@pytest.mark.parametrize(
    "read, expected",
    [
        (json_numbers, ([0.5, -0.001], [2.5, 125.0], [0.25, 0.0], 3.75, EVALUATION_JSON)),
        (mps_numbers, ([2.5], [[], [0.75]], [0.0, 1.5], [0.5], [3.25])),
        (qplib_numbers, ([-1.5], [1.5, -2.0], [[1.0], [3.0], []])),
        (printed_numbers, ("2.5 * a + 0.125", "$$\\displaystyle 2.5 \\cdot a + 0.125$$", "NumberLit(value=-1.5)",
                           "SolvingTime(preprocess=None, solve=2.5, postprocess=None)")),
    ],
    ids=["json", "mps", "qplib", "printer"],
)
def test_numbers_ignore_a_comma_decimal_locale(tmp_path, comma_locale, read, expected):
    assert read(tmp_path) == expected
