"""Subscripts and powers appended to LaTeX texts: a base whose last atom already carries a script of
the appended kind is braced, since TeX refuses a second one ("Double subscript"); every other base is
written as it is. Each text is also compiled with pdflatex where it is installed."""

import pytest

import quenlith as ql
from latex_support import compile_latex, has_pdflatex

i = ql.Element("i", belong_to=5)


def latex(e):
    text = e._repr_latex_()
    assert text.startswith("$$\\displaystyle ") and text.endswith("$$")
    return text[len("$$\\displaystyle ") : -2]


def subscripted(base):
    return latex(ql.Placeholder("w", ndim=1, latex=base)[i])


def powered(base):
    return latex(ql.Placeholder("w", latex=base) ** 2)


# base text, its subscript by i, its square
SCRIPTS = [
    (r"w_{\max}", r"{w_{\max}}_{i}", r"w_{\max}^{2}"),
    (r"w_m", r"{w_m}_{i}", r"w_m^{2}"),
    (r"y_{1}^{*}", r"{y_{1}^{*}}_{i}", r"{y_{1}^{*}}^{2}"),
    (r"y^{*}", r"y^{*}_{i}", r"{y^{*}}^{2}"),
    (r"x", r"x_{i}", r"x^{2}"),
    (r"x_{i}", r"{x_{i}}_{i}", r"x_{i}^{2}"),
    (r"y^{*}_{i}", r"{y^{*}_{i}}_{i}", r"{y^{*}_{i}}^{2}"),
    (r"w_max", r"w_max_{i}", r"w_max^{2}"),
    (r"x^{*}", r"x^{*}_{i}", r"{x^{*}}^{2}"),
    # A script's argument is one token: a character, a control word or a group.
    (r"x_12", r"x_12_{i}", r"x_12^{2}"),
    (r"\alpha_\beta", r"{\alpha_\beta}_{i}", r"\alpha_\beta^{2}"),
    (r"x^\prime", r"x^\prime_{i}", r"{x^\prime}^{2}"),
    (r"x _ {m}", r"{x _ {m}}_{i}", r"x _ {m}^{2}"),
    # ... or a control word with the groups it takes.
    (r"x_\text{max}", r"{x_\text{max}}_{i}", r"x_\text{max}^{2}"),
    (r"x^\frac{1}{2}", r"x^\frac{1}{2}_{i}", r"{x^\frac{1}{2}}^{2}"),
    # Accents, fractions and groups are atoms of their own; only scripts after them count.
    (r"\hat{x}", r"\hat{x}_{i}", r"\hat{x}^{2}"),
    (r"a\hat{x}_i", r"{a\hat{x}_i}_{i}", r"a\hat{x}_i^{2}"),
    # TeX takes braces around an accent alone for the accent, scripts included: an empty group keeps
    # the braces a group of their own.
    (r"\hat{x}_i", r"{\hat{x}_i{}}_{i}", r"\hat{x}_i^{2}"),
    (r"\bar{x}^{*}", r"\bar{x}^{*}_{i}", r"{\bar{x}^{*}{}}^{2}"),
    (r"\hat x_i", r"{\hat x_i{}}_{i}", r"\hat x_i^{2}"),
    (r"\vec{v}'_{1}", r"{\vec{v}'_{1}{}}_{i}", r"{\vec{v}'_{1}{}}^{2}"),
    (r"\mathbf{x}_i", r"{\mathbf{x}_i{}}_{i}", r"\mathbf{x}_i^{2}"),
    (r"\frac{a}{b}", r"\frac{a}{b}_{i}", r"\frac{a}{b}^{2}"),
    (r"{x_1}", r"{x_1}_{i}", r"{x_1}^{2}"),
    (r"{\mathbf{x}_1}", r"{\mathbf{x}_1}_{i}", r"{\mathbf{x}_1}^{2}"),
    (r"a{\hat{c}_i}", r"{a{\hat{c}_i}}_{i}", r"a{\hat{c}_i}^{2}"),
    # ... except a group holding one accent atom (through groups too), which TeX takes for that atom,
    # scripts included; an empty group keeps the added braces a group of their own.
    (r"{\hat{c}}_i", r"{{\hat{c}}_i{}}_{i}", r"{\hat{c}}_i^{2}"),
    (r"{\hat{c}_i}", r"{{\hat{c}_i}{}}_{i}", r"{\hat{c}_i}^{2}"),
    (r"{\hat c}^2", r"{\hat c}^2_{i}", r"{{\hat c}^2{}}^{2}"),
    (r"{\bar{x}^{*}}", r"{\bar{x}^{*}}_{i}", r"{{\bar{x}^{*}}{}}^{2}"),
    (r"{\hat c'}", r"{\hat c'}_{i}", r"{{\hat c'}{}}^{2}"),
    (r"{ {\vec{v}_1} }", r"{{ {\vec{v}_1} }{}}_{i}", r"{ {\vec{v}_1} }^{2}"),
    # amsmath builds \dddot, and an accent over an accent, otherwise: such groups stay atoms of their own.
    (r"{\dddot{x}_i}", r"{\dddot{x}_i}_{i}", r"{\dddot{x}_i}^{2}"),
    (r"{\hat{\hat c}_i}", r"{\hat{\hat c}_i}_{i}", r"{\hat{\hat c}_i}^{2}"),
    # \sb and \sp are plain TeX's names for "_" and "^".
    (r"x\sb{a}", r"{x\sb{a}}_{i}", r"x\sb{a}^{2}"),
    (r"x\sp{a}", r"x\sp{a}_{i}", r"{x\sp{a}}^{2}"),
    (r"x\sb a\sp b", r"{x\sb a\sp b}_{i}", r"{x\sb a\sp b}^{2}"),
    (r"\hat{x}\sb i", r"{\hat{x}\sb i{}}_{i}", r"\hat{x}\sb i^{2}"),
    (r"x_{1}{}", r"x_{1}{}_{i}", r"x_{1}{}^{2}"),
    # Escaped characters are no scripts and no braces.
    (r"a\_b", r"a\_b_{i}", r"a\_b^{2}"),
    (r"x_{\{1\}}", r"{x_{\{1\}}}_{i}", r"x_{\{1\}}^{2}"),
    (r"\{x\}", r"\{x\}_{i}", r"\{x\}^{2}"),
    # A prime is a superscript; TeX merges a superscript that directly follows the primes into them.
    (r"x'", r"x'_{i}", r"x'^{2}"),
    (r"x''", r"x''_{i}", r"x''^{2}"),
    (r"x_{1}'", r"{x_{1}'}_{i}", r"x_{1}'^{2}"),
    (r"x'_{1}", r"{x'_{1}}_{i}", r"{x'_{1}}^{2}"),
    (r"x' ", r"x' _{i}", r"{x' }^{2}"),
]

# Texts that pdflatex cannot set as they are.
OTHER_SCRIPTS = [
    # A character written in UTF-8 is one token (XeTeX, LuaTeX and MathJax read Unicode).
    ("x_α", "{x_α}_{i}", "x_α^{2}"),
    ("α_x", "{α_x}_{i}", "α_x^{2}"),
    ("xé", "xé_{i}", "xé^{2}"),
    # A text that cannot be read as TeX math is left as it is.
    (r"x_{1", r"x_{1_{i}", r"x_{1^{2}"),
    (r"x_}", r"x_}_{i}", r"x_}^{2}"),
    ("x_1\\", "x_1\\_{i}", "x_1\\^{2}"),
    ("x_1\\\\\\", "x_1\\\\\\_{i}", "x_1\\\\\\^{2}"),
    ("", "_{i}", "^{2}"),
]


@pytest.mark.parametrize("base, sub, power", SCRIPTS + OTHER_SCRIPTS)
def test_script_appended_to_a_latex_text(base, sub, power):
    assert subscripted(base) == sub
    assert powered(base) == power


def test_every_printed_base_is_checked():
    y = ql.Placeholder("y", ndim=1, latex=r"y^{*}")
    x = ql.BinaryVar("x", shape=[5], latex=r"x_{\max}")
    m = ql.Placeholder("m", ndim=2)
    j = ql.Element("j", belong_to=m, latex=r"j_{0}")
    k = ql.Element("k", belong_to=5)
    s = ql.Placeholder("a") + ql.Placeholder("b")
    s.set_latex(r"s_{1}^{*}")
    # A subscript written by the printer is a script of the power's base as well.
    assert latex(y[i] ** 2) == r"{y^{*}_{i}}^{2}"
    assert latex(ql.Placeholder("c", ndim=1)[i] ** 2) == r"c_{i}^{2}"
    assert latex(x[i]) == r"{x_{\max}}_{i}"
    assert latex(j[k]) == r"{j_{0}}_{k}"
    assert latex(s**2) == r"{s_{1}^{*}}^{2}"
    assert latex(s**2 + x[i] * y[i]) == r"{s_{1}^{*}}^{2} + {x_{\max}}_{i} \cdot y^{*}_{i}"
    # The plain forms never change.
    assert str(x[i]) == "x[i]"
    assert str(s**2) == "(a + b) ** 2"


@pytest.mark.skipif(not has_pdflatex(), reason="pdflatex is not installed")
def test_scripted_texts_compile():
    texts = []
    for base, _, _ in SCRIPTS:
        texts.append(ql.Placeholder("w", ndim=1, latex=base)[i]._repr_latex_())
        texts.append((ql.Placeholder("w", latex=base) ** 2)._repr_latex_())
    status, pdf, errors = compile_latex(texts)
    assert errors == [] and status == 0 and pdf
