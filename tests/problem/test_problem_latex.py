"""The LaTeX layout of problems, constraints and penalty terms, and deep trees in every text form."""
import math

import pytest

import quenlith as ql
from latex_support import compile_latex, has_pdflatex

HEAD = r"$$\begin{array}{cccc}\text{Problem:} & \text{p} & & \\"
TAIL = r"\end{array}$$"


def test_problem_latex_empty():
    assert ql.Problem("p")._repr_latex_() == (
        r"$$\begin{array}{cccc}\text{Problem:} & \text{p} & & \\& & \min \quad \displaystyle 0 & \\\end{array}$$"
    )


def test_problem_latex_maximisation():
    p = ql.Problem("p", sense=ql.ProblemSense.MAXIMIZE)
    p += ql.Placeholder("a") * 2
    assert p._repr_latex_() == HEAD + r"& & \max \quad \displaystyle 2 \cdot a & \\" + TAIL


@pytest.mark.parametrize(
    "name, escaped",
    [
        ("knap_sack", r"knap\_sack"),
        ("50%", r"50\%"),
        ("#$&{}", r"\#\$\&\{\}"),
        ("a~b^c\\d", r"a\textasciitilde{}b\textasciicircum{}c\textbackslash{}d"),
        ("ナップサック", "ナップサック"),
    ],
)
def test_problem_latex_escapes_names(name, escaped):
    p = ql.Problem(name)
    assert p._repr_latex_().startswith(r"$$\begin{array}{cccc}\text{Problem:} & \text{" + escaped + "} & & \\\\")
    x = ql.BinaryVar("x")
    c = ql.Constraint(name, x == 1)
    assert c._repr_latex_() == "$$\\begin{array}{cccc}\n & \\text{" + escaped + "} & \\displaystyle x = 1 &  \\\\\n\\end{array}$$"
    t = ql.CustomPenaltyTerm(name, x)
    assert t._repr_latex_() == "$$\\begin{array}{cccc}\n & \\text{" + escaped + "} & \\displaystyle x &  \\\\\n\\end{array}$$"


def _with_constraint(x):
    return ql.Constraint("c", x <= 1)


def _with_penalty(x):
    return ql.CustomPenaltyTerm("t", x)


# The section labels have single braces: doubled ones show as "{s.t.}" in a notebook.
@pytest.mark.parametrize(
    "make, label, follows",
    [
        (_with_constraint, r"\text{s.t.} & & & \\", r" & \text{c} & \displaystyle x \leq 1 &  \\"),
        (_with_penalty, r"\text{penalty terms} & & & \\", r" & \text{t} & \displaystyle x &  \\"),
        (lambda x: x, r"\text{where} & & & \\", r"& x & 0\text{-dim binary variable}\\"),
    ],
    ids=["s.t.", "penalty terms", "where"],
)
def test_problem_latex_section_labels(make, label, follows):
    p = ql.Problem("p")
    p += make(ql.BinaryVar("x"))
    text = p._repr_latex_()
    assert text.count(label) == 1 and label + follows in text
    assert "{{" not in text and "}}" not in text


# A constraint and a penalty term are display math on their own, like a problem and an expression.
@pytest.mark.parametrize(
    "make, row",
    [
        (lambda x, i: ql.Constraint("c", x[i] >= 1, forall=i),
         r" & \text{c} & \displaystyle x_{i} \geq 1 & \forall i \in \left\{0,\ldots,1\right\} \\"),
        (lambda x, i: ql.Constraint("c", x[0] == 1), r" & \text{c} & \displaystyle x_{0} = 1 &  \\"),
        (lambda x, i: ql.CustomPenaltyTerm("t", x[i] * 2, forall=i),
         r" & \text{t} & \displaystyle 2 \cdot x_{i} & \forall i \in \left\{0,\ldots,1\right\} \\"),
        (lambda x, i: ql.CustomPenaltyTerm("t", x[1]), r" & \text{t} & \displaystyle x_{1} &  \\"),
    ],
    ids=["constraint-forall", "constraint", "penalty-forall", "penalty"],
)
def test_constraint_and_penalty_latex_are_display_math(make, row):
    obj = make(ql.BinaryVar("x", shape=[2]), ql.Element("i", belong_to=2))
    assert obj._repr_latex_() == "$$\\begin{array}{cccc}\n" + row + "\n\\end{array}$$"


# An infinite bound is declared as "\infty" (negative: "(-\infty)") in the declaration rows.
@pytest.mark.parametrize(
    "make, lower, upper",
    [
        (lambda: ql.ContinuousVar("z", lower_bound=0, upper_bound=math.inf), "0", r"\infty"),
        (lambda: ql.ContinuousVar("z", lower_bound=-math.inf, upper_bound=math.inf), r"(-\infty)", r"\infty"),
        (lambda: ql.IntegerVar("z", lower_bound=-math.inf, upper_bound=5), r"(-\infty)", "5"),
        (lambda: ql.SemiContinuousVar("z", lower_bound=1, upper_bound=math.inf), "1", r"\infty"),
        (lambda: ql.SemiIntegerVar("z", lower_bound=-2.5, upper_bound=math.inf), "(-2.5)", r"\infty"),
    ],
)
def test_problem_latex_infinite_bounds(make, lower, upper):
    z = make()
    p = ql.Problem("p")
    p += z
    text = p._repr_latex_()
    rows = r"\\ & & \text{lower bound: }" + lower + r" & \\ & & \text{upper bound: }" + upper + r" & \\"
    assert text.endswith(rows + TAIL)
    assert "inf " not in text and "inf}" not in text and "inf)" not in text
    # The representation keeps the plain number text.
    assert "infty" not in repr(z) and "inf)" in repr(z)


def test_problem_latex_variable_names_not_escaped():
    x = ql.BinaryVar("x_1", description="a_b")
    p = ql.Problem("p")
    p += x
    assert p._repr_latex_() == (
        HEAD + r"& & \min \quad \displaystyle x_1 & \\" + r"\text{where} & & & \\"
        + r"& x_1 & 0\text{-dim binary variable}& \text{a_b}\\" + TAIL
    )


# A description keeps the user's TeX; only "%", "&" and "#" that no backslash escapes are escaped (an
# odd run of backslashes escapes the character after it, an even run is line breaks).
DESCRIPTIONS = [
    ("share in % of R&D #1", r"share in \% of R\&D \#1"),
    ("100%", r"100\%"),
    ("A & B", r"A \& B"),
    ("#1", r"\#1"),
    ("%&#", r"\%\&\#"),
    (r"10\% \& \#2", r"10\% \& \#2"),
    (r"a\\% b", r"a\\\% b"),
    (r"a\\\% b", r"a\\\% b"),
    (r"a\\\\& b", r"a\\\\\& b"),
    ("free amount", "free amount"),
    (r"\textbf{bold} $y$", r"\textbf{bold} $y$"),
    ("Anteil in % (Überschuss)", r"Anteil in \% (Überschuss)"),
]

# A blank line would end a paragraph inside \text, which no TeX engine takes: each run of white space
# that holds a line break is written as one space (as TeX reads a single line break); other runs stay.
LINE_BREAKS = [
    ("a\n\nb", "a b"),
    ("a \n \t\n b", "a b"),
    ("a\r\nb", "a b"),
    ("a\rb", "a b"),
    ("a\r\n\r\nb", "a b"),
    ("first line\nsecond line", "first line second line"),
    ("\n\na", " a"),
    ("a\n\n", "a "),
    ("\n", " "),
    ("  \n\n  a  \n\n  ", " a "),
    ("100%\n\n& more", r"100\% \& more"),
    ("a\\\n\n% b", r"a\ \% b"),
    ("a  b", "a  b"),
    ("a\t b", "a\t b"),
]


@pytest.mark.parametrize("description, written", DESCRIPTIONS + LINE_BREAKS)
def test_problem_latex_description_special_characters(description, written):
    p = ql.Problem("p")
    x = ql.BinaryVar("x", description=description)
    y = ql.IntegerVar("y", lower_bound=0, upper_bound=5, description=description)
    p += x + y
    assert p._repr_latex_().endswith(
        r"\text{where} & & & \\& x & 0\text{-dim binary variable}& \text{" + written + r"}\\"
        + r"& y & 0\text{-dim integer variable}& \text{" + written + r"}"
        + r"\\ & & \text{lower bound: }0 & \\ & & \text{upper bound: }5 & \\" + TAIL
    )
    # The description is kept as given everywhere else.
    assert x.description == description
    assert repr(x) == "BinaryVar(name='x', shape=[], description='" + description + "')"


@pytest.mark.skipif(not has_pdflatex(), reason="pdflatex is not installed")
def test_problem_latex_descriptions_compile():
    texts = []
    # A TeX line break (\\) in a description is the user's own TeX, which no table cell takes.
    for description, _ in (d for d in DESCRIPTIONS + LINE_BREAKS if "\\\\" not in d[0]):
        p = ql.Problem("p")
        p += ql.BinaryVar("x", description=description)
        texts.append(p._repr_latex_())
    status, pdf, errors = compile_latex(texts)
    assert errors == [] and status == 0 and pdf


def test_problem_latex_full_layout():
    N = ql.Placeholder("N")
    i = ql.Element("i", belong_to=N)
    j = ql.Element("j", belong_to=N)
    x = ql.BinaryVar("x", shape=[N, N])
    y = ql.BinaryVar("y", shape=[N])
    u = ql.IntegerVar("u", lower_bound=0, upper_bound=N, latex=r"\mu")
    p = ql.Problem("p")
    p += ql.sum(i, y[i]) + u
    p += ql.Constraint("onehot", ql.sum(j, x[i, j]) == 1, forall=i)
    p += ql.Constraint("cap", u <= 3)
    p += ql.CustomPenaltyTerm("pen", x[i, j] * y[i], forall=[i, (j, j != i)])
    rng = r"\left\{0,\ldots,N - 1\right\}"
    assert p._repr_latex_() == (
        HEAD
        + r"& & \min \quad \displaystyle \sum_{i = 0}^{N - 1} y_{i} + \mu & \\"
        + r"\text{s.t.} & & & \\"
        + r" & \text{cap} & \displaystyle \mu \leq 3 &  \\"
        + r" & \text{onehot} & \displaystyle \sum_{j = 0}^{N - 1} x_{i, j} = 1 & \forall i \in " + rng + r" \\"
        + r"\text{penalty terms} & & & \\"
        + r" & \text{pen} & \displaystyle x_{i, j} \cdot y_{i} & \forall i \in " + rng
        + r" \forall j \in \left\{j \in " + rng + r" \mid j \neq i \right\} \\"
        + r"\text{where} & & & \\"
        # binary first (y with one dimension before x with two), then integer
        + r"& y & 1\text{-dim binary variable}\\"
        + r"& x & 2\text{-dim binary variable}\\"
        + r"& \mu & 0\text{-dim integer variable}"
        + r"\\ & & \text{lower bound: }0 & \\ & & \text{upper bound: }N & \\"
        + TAIL
    )


def test_problem_latex_declares_each_variable_once_sorted():
    x = ql.BinaryVar("x", shape=[2, 2])
    y = ql.BinaryVar("y", shape=[2])
    z = ql.ContinuousVar("z", lower_bound=0, upper_bound=1)
    p = ql.Problem("p")
    p += x[0, 0] + y[0] + z
    for k in range(3):
        p += ql.Constraint(f"c{k}", x[k % 2, 0] + y[1] + z <= 1)
    text = p._repr_latex_()
    where = text[text.index(r"\text{where}"):]
    assert where.count("& x &") == 1 and where.count("& y &") == 1 and where.count("& z &") == 1
    assert where.index("& y &") < where.index("& x &") < where.index("& z &")


def test_problem_latex_no_where_without_variables():
    p = ql.Problem("p")
    p += ql.Placeholder("a")
    assert r"\text{where}" not in p._repr_latex_()


def test_problem_latex_comparison_text_ignored_penalty_text_used():
    x = ql.BinaryVar("x")
    cmp = x <= 1
    cmp.set_latex(r"\text{mine}")
    e = x * 3
    e.set_latex(r"\text{pen}")
    p = ql.Problem("p")
    p += ql.Constraint("c", cmp)
    p += ql.CustomPenaltyTerm("t", e)
    text = p._repr_latex_()
    assert r" & \text{c} & \displaystyle x \leq 1 &  \\" in text
    assert r" & \text{t} & \displaystyle \text{pen} &  \\" in text


def test_problem_latex_objective_root_power_parenthesised():
    x = ql.BinaryVar("x")
    p = ql.Problem("p")
    p += x ** 2
    assert r"\min \quad \displaystyle \left(x^{2}\right) & \\" in p._repr_latex_()


def test_problem_deep_trees_raise_recursion_error():
    x = ql.BinaryVar("x")
    e = x
    for _ in range(20_000):
        e = ql.Placeholder("a") * (e + 1)
    p = ql.Problem("p")
    p += e
    c = ql.Constraint("c", e <= 1)
    t = ql.CustomPenaltyTerm("t", e)
    p += c
    p += t
    for f in [p._repr_latex_, c._repr_latex_, t._repr_latex_, lambda: str(c), lambda: repr(t)]:
        with pytest.raises(RecursionError):
            f()
    assert len(p.constraints) == 1


def _deep(start):
    e = start
    for k in range(20_000):
        e = e * 2 + 1 if k % 2 else e * start
    return e


def _deep_forall_condition():
    N = ql.Placeholder("N")
    i = ql.Element("i", belong_to=N)
    j = ql.Element("j", belong_to=N)
    x = ql.BinaryVar("x", shape=[N, N])
    return ql.Constraint("c", x[i, j] <= 1, forall=[i, (j, j != _deep(i))])


def _deep_forall_set():
    k = ql.Element("k", belong_to=(0, _deep(ql.Placeholder("U"))))
    return ql.CustomPenaltyTerm("t", ql.BinaryVar("w", shape=[10])[k], forall=k)


def _deep_bound():
    p = ql.Problem("p")
    p += ql.IntegerVar("z", lower_bound=0, upper_bound=_deep(ql.Placeholder("U")))
    return p


def _deep_subscript_bound():
    p = ql.Problem("p")
    U = ql.Placeholder("U", ndim=2)
    p += ql.IntegerVar("z", shape=[3], lower_bound=0, upper_bound=U[_deep(ql.Placeholder("V"))])[0]
    return p


# A tree too deep to print anywhere in a text (forall condition, forall set, a variable's bound) is a
# RecursionError, never a shortened text.
@pytest.mark.parametrize(
    "make, texts",
    [
        (_deep_forall_condition, [str, repr, lambda c: c._repr_latex_()]),
        (_deep_forall_set, [lambda t: t._repr_latex_()]),
        (_deep_bound, [lambda p: p._repr_latex_()]),
        (_deep_subscript_bound, [lambda p: p._repr_latex_()]),
    ],
    ids=["forall condition", "forall set", "bound", "subscripted bound"],
)
def test_problem_texts_with_deep_parts_raise_recursion_error(make, texts):
    obj = make()
    for text in texts:
        with pytest.raises(RecursionError):
            text(obj)
    if isinstance(obj, ql.Constraint):
        p = ql.Problem("p")
        p += obj
        with pytest.raises(RecursionError):
            p._repr_latex_()
