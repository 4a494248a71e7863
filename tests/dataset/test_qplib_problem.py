"""The symbolic problem of a QPLIB load: variables per kind, objective groups, the constant and the
two constraint families, all reaching the numbers through placeholders."""
import pytest

from qplib_support import BINARY, GENERAL, INTEGER, MIXED, load, minimal

import quenlith as ql


def test_qplib_problem_of_a_mixed_instance(tmp_path):
    problem, _ = load(tmp_path, MIXED)
    assert problem.name == "demo_mix" and problem.sense == ql.ProblemSense.MINIMIZE
    assert problem.custom_penalty_terms == {}
    # Quadratic groups in the order bb, ii, rr, bi, br, ir (those present), the binary variable first
    # in br; then one linear sum per kind with variables; then the constant.
    assert str(problem.objective) == (
        "sum(irr in [0..len(q0_rr, 0)), q0_rr[irr] * xr[q0_col_rr[irr, 0]] * xr[q0_col_rr[irr, 1]])"
        " + sum(ibr in [0..len(q0_br, 0)), q0_br[ibr] * xb[q0_col_br[ibr, 0]] * xr[q0_col_br[ibr, 1]])"
        " + sum(iir in [0..len(q0_ir, 0)), q0_ir[iir] * xi[q0_col_ir[iir, 0]] * xr[q0_col_ir[iir, 1]])"
        " + sum(ib in [0..nb), b0_b[ib] * xb[ib]) + sum(ii in [0..ni), b0_i[ii] * xi[ii])"
        " + sum(ir in [0..nr), b0_r[ir] * xr[ir]) + 0.5"
    )
    assert list(problem.constraints) == ["Greater-than-eq", "Less-than-eq"]
    gte, lte = problem.constraints["Greater-than-eq"], problem.constraints["Less-than-eq"]
    assert gte.sense == ql.ConstraintSense.GREATER_THAN_EQUAL and lte.sense == ql.ConstraintSense.LESS_THAN_EQUAL
    terms = (
        "sum(i_ii in [0..len(ii[{row}], 0)), ii[{row}, i_ii] * xi[col_ii[{row}, i_ii, 0]] * xi[col_ii[{row}, i_ii, 1]])"
        " + sum(i_br in [0..len(br[{row}], 0)), br[{row}, i_br] * xb[col_br[{row}, i_br, 0]] * xr[col_br[{row}, i_br, 1]])"
        " + sum(i_b in [0..len(b[{row}], 0)), b[{row}, i_b] * xb[col_b[{row}, i_b]])"
        " + sum(i_r in [0..len(r[{row}], 0)), r[{row}, i_r] * xr[col_r[{row}, i_r]])"
    )
    assert str(gte.left) == terms.format(row="gte_idx[j]") and str(gte.right) == "constr_c_l[j]"
    assert str(lte.left) == terms.format(row="lte_idx[j]") and str(lte.right) == "constr_c_u[j]"
    # Two distinct elements named j, one over the rows of each family.
    for c, rows, description in ((gte, "gte_idx", "GTE"), (lte, "lte_idx", "LTE")):
        [(j, condition)] = c.forall
        assert (j.name, j.description, condition) == ("j", f"Index for {description} constraints", None)
        assert str(j.belong_to.end) == f"len({rows}, 0)"


def test_qplib_problem_texts(tmp_path):
    problem, _ = load(tmp_path, MIXED)
    latex = problem._repr_latex_()
    for text in [
        r"\text{demo\_mix}",
        r"\sum_{i = 0}^{\mathrm{len}\left(Q^{0BR}, 0\right) - 1} Q^{0BR}_{i} \cdot x^B_{col^{0BR}_{i, 0}}",
        r"\sum_{i = 0}^{N^B - 1} b^{0B}_{i} \cdot x^B_{i}",
        r"\sum_{i = 0}^{\mathrm{len}\left(Q^{jII}, 0\right) - 1} Q^{jII}_{i} \cdot x^I_{col^{jII}_{i, 0}}",
        r"b^{jR}_{i} \cdot x^R_{col^{jR}_{i}} \geq c^l_{j}",
        r"\forall j \in \left\{0,\ldots,\mathrm{len}\left(gte, 0\right) - 1\right\}",
        r"& x^I & 1\text{-dim integer variable}& \text{Integer variables}\\ & & \text{lower bound: }l^I",
        r"& x^R & 1\text{-dim continuous variable}& \text{Real variables}",
        r"& x^B & 1\text{-dim binary variable}& \text{Binary variables}",
    ]:
        assert text in latex


def test_qplib_problem_with_only_continuous_variables(tmp_path):
    problem, _ = load(tmp_path, minimal())
    # No binary or integer declarations, no quadratic groups, a zero constant adds nothing.
    assert str(problem.objective) == "sum(ir in [0..nr), b0_r[ir] * xr[ir])"
    assert problem.constraints == {}
    assert "x^B" not in problem._repr_latex_() and "x^I" not in problem._repr_latex_()


def test_qplib_problem_kinds_with_all_zero_coefficients_still_sum(tmp_path):
    problem, _ = load(tmp_path, GENERAL)
    # One quadratic sum added to a sum of two linear sums: the single sum joins the terms of the
    # other side, before the constant. The linear element of the integer kind is ii, the quadratic
    # one of group ii is iii.
    assert str(problem.objective) == (
        "sum(ii in [0..ni), b0_i[ii] * xi[ii]) + sum(ir in [0..nr), b0_r[ir] * xr[ir])"
        " + sum(iii in [0..len(q0_ii, 0)), q0_ii[iii] * xi[q0_col_ii[iii, 0]] * xi[q0_col_ii[iii, 1]]) - 1.5"
    )


@pytest.mark.parametrize("constant, value", [("2.5", 2.5), ("0", 0.0)])
def test_qplib_problem_without_variables(tmp_path, constant, value):
    problem, _ = load(tmp_path, minimal(replace={4: "0", 7: constant, 9: "0", 11: "0"}))
    assert type(problem.objective) is ql.NumberLit
    assert problem.objective.value == value and type(problem.objective.value) is float


def test_qplib_problem_sense_and_binary_variables(tmp_path):
    problem, _ = load(tmp_path, BINARY)
    assert problem.name == "bin3" and problem.sense == ql.ProblemSense.MAXIMIZE
    assert str(problem.objective) == "sum(ib in [0..nb), b0_b[ib] * xb[ib])"


def test_qplib_problem_without_finite_constraint_bounds(tmp_path):
    problem, _ = load(tmp_path, INTEGER)
    assert problem.constraints == {}


def test_qplib_problem_with_only_upper_bounds(tmp_path):
    # Every lower bound is -infinity: only "Less-than-eq" exists, over linear binary terms alone.
    text = "\n".join([
        "upper", "LBL", "minimize", "2", "1",
        "0", "0", "0",                # objective linear default, count, constant
        "1", "1 2 1.0",               # constraint linear terms
        "1e30",                       # infinity
        "-1e30", "0", "4", "0",       # constraint bounds
        "0", "0", "0", "0", "0", "0",  # starting x, y, z
        "0", "0",                     # names
    ]) + "\n"
    problem, data = load(tmp_path, text)
    assert list(problem.constraints) == ["Less-than-eq"]
    assert str(problem.constraints["Less-than-eq"].left) == (
        "sum(i_b in [0..len(b[lte_idx[j]], 0)), b[lte_idx[j], i_b] * xb[col_b[lte_idx[j], i_b]])"
    )
    assert data["gte_idx"] == [] and data["lte_idx"] == [0] and data["constr_c_u"] == [4.0]


def test_qplib_constraints_without_any_term(tmp_path):
    # Rows with finite bounds but no terms: neither side holds a decision variable.
    text = minimal(replace={2: "LCL"}, insert={5: "1", 8: ["0"], 9: ["0", "0", "1", "0"], 15: ["0", "0"]})
    with pytest.raises(ql.ModelingError, match="^Constraint expression does not contain a decision variable$"):
        load(tmp_path, text)


def _objective_sum(problem, index_name):
    return next(t for t in problem.objective.terms if type(t) is ql.SumOp and t.index.name == index_name)


def _constraint_sum(problem, name, index_name):
    return next(t for t in problem.constraints[name].left.terms if t.index.name == index_name)


@pytest.mark.parametrize(
    "pick, expected",
    [
        (lambda p: _objective_sum(p, "ibr").operand.terms[0].variable,
         "Placeholder(name='q0_br', ndim=1, latex='Q^{0BR}', "
         "description='Coefficients of binary * continuous terms in the objective function')"),
        (lambda p: _objective_sum(p, "ibr").operand.terms[1].subscripts[0].variable,
         "Placeholder(name='q0_col_br', ndim=2, latex='col^{0BR}', "
         "description='Column indices for binary * continuous terms in the objective function')"),
        (lambda p: _objective_sum(p, "ibr").index.description,
         "'Index for binary * continuous terms in the objective function'"),
        (lambda p: _objective_sum(p, "ir").index,
         "Element(name='ir', belong_to=(NumberLit(value=0), Placeholder(name='nr', ndim=0, latex='N^R', "
         "description='Number of real variables')), latex='i', "
         "description='Index for continuous term linear coefficients (obf function)')"),
        (lambda p: _objective_sum(p, "ir").operand.terms[0].variable,
         "Placeholder(name='b0_r', ndim=1, latex='b^{0R}', "
         "description='Coefficients of linear continuous terms in the objective function')"),
        (lambda p: _objective_sum(p, "ii").operand.terms[1].variable,
         "IntegerVar(name='xi', shape=[Placeholder(name='ni', ndim=0, latex='N^I', "
         "description='Number of integer variables')], lower_bound=Placeholder(name='li', ndim=1, latex='l^I', "
         "description='Lower bounds for integer variables'), upper_bound=Placeholder(name='ui', ndim=1, "
         "latex='u^I', description='Upper bounds for integer variables'), latex='x^I', "
         "description='Integer variables')"),
        (lambda p: _constraint_sum(p, "Less-than-eq", "i_br").operand.terms[0].variable,
         "Placeholder(name='br', ndim=2, latex='Q^{jBR}', "
         "description='Coefficients of binary * continuous terms in constraints')"),
        (lambda p: _constraint_sum(p, "Less-than-eq", "i_br").operand.terms[1].subscripts[0].variable,
         "Placeholder(name='col_br', ndim=3, latex='col^{jBR}', "
         "description='Column indices for binary * continuous terms in constraints')"),
        (lambda p: _constraint_sum(p, "Less-than-eq", "i_r").operand.terms[0].variable,
         "Placeholder(name='r', ndim=2, latex='b^{jR}', "
         "description='Coefficients of continuous terms in constraints')"),
        (lambda p: _constraint_sum(p, "Greater-than-eq", "i_r").index.description,
         "'Index for continuous terms in a given constraint'"),
        (lambda p: _constraint_sum(p, "Greater-than-eq", "i_r").operand.terms[0].variable,
         "Placeholder(name='r', ndim=2, latex='b^{jR}', "
         "description='Coefficients of continuous terms in constraints')"),
        (lambda p: p.constraints["Greater-than-eq"].right.variable,
         "Placeholder(name='constr_c_l', ndim=1, latex='c^l', description='>= Constraint right-hand sides')"),
        (lambda p: p.constraints["Less-than-eq"].right.variable,
         "Placeholder(name='constr_c_u', ndim=1, latex='c^u', description='<= Constraint right-hand sides')"),
    ],
)
def test_qplib_problem_declarations(tmp_path, pick, expected):
    problem, _ = load(tmp_path, MIXED)
    assert repr(pick(problem)) == expected


def test_qplib_constraint_subscript_texts(tmp_path):
    problem, _ = load(tmp_path, MIXED)
    term = _constraint_sum(problem, "Greater-than-eq", "i_br").operand.terms
    assert term[0]._repr_latex_() == r"$$\displaystyle Q^{jBR}_{i}$$"
    assert term[1].subscripts[0]._repr_latex_() == r"$$\displaystyle col^{jBR}_{i, 0}$$"
    assert term[2].subscripts[0]._repr_latex_() == r"$$\displaystyle col^{jBR}_{i, 1}$$"
