import pytest

import quenlith as ql
from algebra_support import add, f, i, mul, shape

a, b, c, d, x, y, z = (ql.Placeholder(n) for n in "abcdxyz")


def with_text(e, text="T"):
    e.set_latex(text)
    return e


@pytest.mark.parametrize(
    "build, expected",
    [
        (lambda: ql.NumberLit(2) + 3, i(5)),
        (lambda: ql.NumberLit(2) + 0.5, f(2.5)),
        (lambda: x + 2, add("x", i(2))),
        (lambda: 2 + x, add("x", i(2))),
        (lambda: (x + 1) + y, add("x", "y", i(1))),
        (lambda: y + (x + 1), add("x", "y", i(1))),
        (lambda: (a + b) + c, add("a", "b", "c")),
        (lambda: a + (b + c), add("b", "c", "a")),
        (lambda: (a + b) + (c + d), add("a", "b", "c", "d")),
        (lambda: 2 + (a + b), add("a", "b", i(2))),
        (lambda: (a + b) + 2, add("a", "b", i(2))),
        (lambda: (x + 1) + (y + 2), add("x", "y", i(3))),
        (lambda: (x + 1) + (-1), "x"),
        (lambda: (x + 1) + (y - 1), add("x", "y")),
        (lambda: (x * y) + z, add(mul("x", "y"), "z")),
        (lambda: z + (x * y), add("z", mul("x", "y"))),
        (lambda: (x + 1) + 0.5, add("x", f(1.5))),
        (lambda: (x + 2) + (y + z), add("x", "y", "z", i(2))),
        (lambda: (x + y + 2) + (z + 3), add("x", "y", "z", i(5))),
    ],
)
def test_term_orders(build, expected):
    assert shape(build()) == expected


@pytest.mark.parametrize(
    "build, expected",
    [
        (lambda: 0 + x, "x"),
        (lambda: x + 0, "x"),
        (lambda: x + 0.0, "x"),
        (lambda: -0.0 + x, "x"),
        (lambda: ql.NumberLit(0) + 0.0, f(0.0)),
        (lambda: ql.NumberLit(2**63 - 1) + 1, i(-(2**63))),
        (lambda: ql.NumberLit(2**62) + 2**62, i(-(2**63))),
        (lambda: ql.NumberLit(1) + 0.5, f(1.5)),
        (lambda: ql.NumberLit(float("inf")) + 1, f(float("inf"))),
    ],
)
def test_zeros_and_literal_folding(build, expected):
    assert shape(build()) == expected


def test_zero_operand_returns_the_other_operand_class():
    assert type(x + 0) is ql.Placeholder
    assert type(ql.NumberLit(2) + 3) is ql.NumberLit


def test_nan_literals_stay_literals():
    r = ql.NumberLit(float("nan")) + 1
    assert isinstance(r, ql.NumberLit)
    assert r.value != r.value


def test_sum_with_a_text_is_not_merged_into():
    s = with_text(x + y)
    assert shape(s + z) == add(add("x", "y"), "z")
    assert shape(z + s) == add("z", add("x", "y"))
    assert shape(s + 2) == add(add("x", "y"), i(2))
    assert shape(2 + s) == add(add("x", "y"), i(2))
    # a sum without a text takes the one with a text in as a single term, on either side
    assert shape((a + b + 1) + s) == add("a", "b", add("x", "y"), i(1))
    assert shape(s + (a + b + 1)) == add("a", "b", add("x", "y"), i(1))


def test_term_with_a_text_is_pushed_into_a_sum_without_one():
    tx = with_text(ql.Placeholder("x"))
    assert shape(tx + (a + 1)) == add("a", "x", i(1))
    assert shape((a + 1) + tx) == add("a", "x", i(1))


def test_sum_whose_first_term_carries_a_text_is_flattened():
    s = with_text(ql.Placeholder("x")) + y
    assert shape(z + s) == add("x", "y", "z")


def test_empty_text_counts_as_a_text():
    s = with_text(x + y, "")
    assert shape(s + z) == add(add("x", "y"), "z")


def test_both_operands_with_texts():
    s = with_text(x + y)
    t = with_text(a + b)
    assert shape(s + t) == add(add("x", "y"), add("a", "b"))


def test_operands_are_unchanged():
    s = x + y + 1
    r = s + z
    assert shape(s) == add("x", "y", i(1))
    assert shape(r) == add("x", "y", "z", i(1))
    # a second sum grown from the same operand does not see the first one's term
    r2 = s + a
    assert shape(r2) == add("x", "y", "a", i(1))
    assert shape(r) == add("x", "y", "z", i(1))


def test_branching_growth_of_one_sum():
    base = x + y
    grown = [base + ql.Placeholder(f"p{k}") for k in range(3)]
    for k, g in enumerate(grown):
        assert shape(g) == add("x", "y", f"p{k}")
    assert shape(base) == add("x", "y")
    twice = grown[0] + grown[0]
    assert shape(twice) == add("x", "y", "p0", "x", "y", "p0")


def _side_branches(p):
    # s2 = s + a; s = s + p: every side branch keeps the terms it had when it was taken
    s, branches = p[0] + p[1], []
    for k in range(2, len(p)):
        branches.append((s + p[k] + 1, p[:k] + [p[k]], 1))
        s = s + p[k]
    return branches + [(s, p, 0)]


def _from_the_left(p):
    # s = (a + b) + s: the left sum's terms come first
    s = p[-2] + p[-1] + 5
    for k in range(len(p) - 4, -1, -2):
        s = (p[k] + p[k + 1] - 1) + s
    return [(s, p, 5 - (len(p) - 2) // 2)]


def _merged_halves(p):
    # long sums merged in both orders, with their constants added up last
    half = len(p) // 2
    left, right = 1, 2
    for t in p[:half]:
        left = left + t
    for t in p[half:]:
        right = right + t
    return [(left + right, p, 3), (right + left, p[half:] + p[:half], 3), (left + left, p[:half] * 2, 2)]


@pytest.mark.parametrize("build", [_side_branches, _from_the_left, _merged_halves])
@pytest.mark.parametrize("n", [6, 40, 300])
def test_long_sums_built_in_branching_ways(build, n):
    p = [ql.Placeholder(f"p{k}") for k in range(n)]
    for s, terms, constant in build(p):
        text = " + ".join(t.name for t in terms)
        if constant:
            text += f" + {constant}" if constant > 0 else f" - {-constant}"
        assert str(s) == text
        assert ql.is_same(s, sum(terms[1:], terms[0]) + constant)


def test_terms_getter_returns_new_objects():
    s = x + 1
    first = s.terms
    assert first is not s.terms
    first.append(z)
    first[0].set_latex("changed")
    assert shape(s) == add("x", i(1))
    assert s._repr_latex_() == "$$\\displaystyle x + 1$$"
    assert [type(t) for t in s.terms] == [ql.Placeholder, ql.NumberLit]


def test_sum_object_texts_and_truth_value():
    s = x + y
    assert str(s) == "x + y"
    with pytest.raises(TypeError, match="^Converting AddOp to boolean is unsupported to avoid ambiguity and unexpected behavior.$"):
        bool(s)
    with pytest.raises(TypeError):
        hash(s)
