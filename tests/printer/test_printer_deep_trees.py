"""Trees far deeper than the C++ stack allows are refused with RecursionError, never a crash."""

import pytest

import quenlith as ql


def nested_power(depth):
    e = ql.Placeholder("x")
    for _ in range(depth):
        e = e**2
    return e


@pytest.mark.parametrize("render", [str, repr, lambda e: e._repr_latex_()])
def test_very_deep_tree_raises_recursion_error(render):
    e = nested_power(100_000)
    with pytest.raises(RecursionError):
        render(e)


@pytest.mark.parametrize("render", [str, repr])
def test_range_with_a_very_deep_end_raises_recursion_error(render):
    r = ql.Element("i", belong_to=(0, nested_power(100_000))).belong_to
    with pytest.raises(RecursionError):
        render(r)


def test_deep_but_printable_tree():
    e = nested_power(2_000)
    text = str(e)
    assert text.startswith("(" * 1_999 + "x ** 2)")
    assert text.endswith(" ** 2) ** 2")
    assert e._repr_latex_().count("\\left(") == 1_999


def test_deep_tree_quoted_in_a_message():
    # The message quotes the subscript; the texts stay bounded and nothing crashes.
    c = ql.Placeholder("c", ndim=2)
    s = c[nested_power(100_000)]
    with pytest.raises(ql.ModelingError):
        s + 1
