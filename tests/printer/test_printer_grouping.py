"""Printed texts show the grouping of the tree where the plain reading would mean something else."""

import pytest

import quenlith as ql

N = ql.Placeholder("N")
a = ql.Placeholder("a")
R = "Placeholder(name='N', ndim=0)"


def lit(v):
    return f"NumberLit(value={v})"


# (tree, plain text, representation, LaTeX without the display frame)
LOGICAL = [
    (lambda: ((N < 1) | (N > 2)) & (N == 3),
     "(N < 1 or N > 2) and N == 3",
     f"({R} < {lit(1)} | {R} > {lit(2)}) & {R} == {lit(3)}",
     r"\left(N < 1 \lor N > 2\right) \land N = 3"),
    (lambda: (N == 3) & ((N < 1) | (N > 2)),
     "N == 3 and (N < 1 or N > 2)",
     f"{R} == {lit(3)} & ({R} < {lit(1)} | {R} > {lit(2)})",
     r"N = 3 \land \left(N < 1 \lor N > 2\right)"),
    (lambda: ((N < 1) & (N > 2)) | (N == 3),
     "(N < 1 and N > 2) or N == 3",
     f"({R} < {lit(1)} & {R} > {lit(2)}) | {R} == {lit(3)}",
     r"\left(N < 1 \land N > 2\right) \lor N = 3"),
    (lambda: ((N < 1) ^ (N > 2)) & (N == 3),
     "(N < 1 xor N > 2) and N == 3",
     f"({R} < {lit(1)} ^ {R} > {lit(2)}) & {R} == {lit(3)}",
     r"\left(N < 1 \oplus N > 2\right) \land N = 3"),
    (lambda: ((N < 1) | (N > 2)) ^ ((N == 3) & (N != 4)),
     "(N < 1 or N > 2) xor (N == 3 and N != 4)",
     f"({R} < {lit(1)} | {R} > {lit(2)}) ^ ({R} == {lit(3)} & {R} != {lit(4)})",
     r"\left(N < 1 \lor N > 2\right) \oplus \left(N = 3 \land N \neq 4\right)"),
    # Three levels: each node of another kind than its parent is enclosed.
    (lambda: (((N < 1) & (N > 2)) | (N == 3)) & (N != 4),
     "((N < 1 and N > 2) or N == 3) and N != 4",
     f"(({R} < {lit(1)} & {R} > {lit(2)}) | {R} == {lit(3)}) & {R} != {lit(4)}",
     r"\left(\left(N < 1 \land N > 2\right) \lor N = 3\right) \land N \neq 4"),
    # A logical node inside one of its own kind, and comparisons, print as before.
    (lambda: ((N < 1) | (N > 2)) | (N == 3),
     "N < 1 or N > 2 or N == 3",
     f"{R} < {lit(1)} | {R} > {lit(2)} | {R} == {lit(3)}",
     r"N < 1 \lor N > 2 \lor N = 3"),
    (lambda: ((N < 1) & (N > 2)) & (N == 3),
     "N < 1 and N > 2 and N == 3",
     f"{R} < {lit(1)} & {R} > {lit(2)} & {R} == {lit(3)}",
     r"N < 1 \land N > 2 \land N = 3"),
    (lambda: N < 1, "N < 1", f"{R} < {lit(1)}", r"N < 1"),
]


@pytest.mark.parametrize("make, plain, representation, latex", LOGICAL)
def test_logical_node_of_another_kind_is_enclosed(make, plain, representation, latex):
    node = make()
    assert str(node) == plain
    assert repr(node) == representation
    assert node._repr_latex_() == rf"$$\displaystyle {latex}$$"


def test_condition_of_a_reduction_encloses_only_its_inner_nodes():
    i = ql.Element("i", belong_to=N)
    cond = ((i < 1) | (i > 2)) & (i != 3)
    node = ql.sum((i, cond), a)
    assert str(node) == "sum(i in [0..N) s.t. (i < 1 or i > 2) and i != 3, a)"
    assert node._repr_latex_() == (
        r"$$\displaystyle \sum_{\substack{i = 0\\\left(i < 1 \lor i > 2\right) \land i \neq 3}}^{N - 1} a$$")


# (tree, plain text, LaTeX without the display frame)
POWERS = [
    (lambda: ql.ln(a) ** 2, "ln(a) ** 2", r"\left(\ln a\right)^{2}"),
    (lambda: ql.log10(a) ** 2, "log10(a) ** 2", r"\left(\log_{10} a\right)^{2}"),
    (lambda: ql.log2(a) ** 2, "log2(a) ** 2", r"\left(\log_{2} a\right)^{2}"),
    (lambda: ql.ln(a) ** ql.log2(a), "ln(a) ** log2(a)", r"\left(\ln a\right)^{\log_{2} a}"),
    # As the exponent a logarithm is already enclosed by the braces.
    (lambda: 2 ** ql.ln(a), "2 ** ln(a)", r"2^{\ln a}"),
    (lambda: a ** ql.log10(a), "a ** log10(a)", r"a^{\log_{10} a}"),
    (lambda: a ** ql.log2(a), "a ** log2(a)", r"a^{\log_{2} a}"),
    # The other unary nodes carry their own delimiters.
    (lambda: ql.abs(a) ** 2, "|a| ** 2", r"\left| a \right|^{2}"),
    (lambda: ql.ceil(a) ** 2, "ceil(a) ** 2", r"\left\lceil a \right\rceil^{2}"),
    (lambda: ql.floor(a) ** 2, "floor(a) ** 2", r"\left\lfloor a \right\rfloor^{2}"),
    # A logarithm elsewhere is unchanged.
    (lambda: ql.ln(a) * a, "ln(a) * a", r"\ln a \cdot a"),
]


@pytest.mark.parametrize("make, plain, latex", POWERS)
def test_logarithm_as_the_base_of_a_power_is_enclosed_in_latex(make, plain, latex):
    node = make()
    assert str(node) == plain
    assert node._repr_latex_() == rf"$$\displaystyle {latex}$$"


def test_user_latex_of_a_logarithm_base_is_kept_as_given():
    base = ql.ln(a)
    base.set_latex(r"\lambda")
    assert (base ** 2)._repr_latex_() == r"$$\displaystyle \lambda^{2}$$"
