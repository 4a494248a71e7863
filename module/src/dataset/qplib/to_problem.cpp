/*
 * Builds a symbolic Problem from parsed QPLIB data. It declares a count placeholder and decision
 * variable for each kind with a nonzero count, then forms the objective as quadratic group sums
 * plus linear sums plus a constant, then adds up to two constraint families, greater-than-or-equal
 * and less-than-or-equal, over row index lists. Each data array becomes a named placeholder, and
 * only whether a list is empty decides which sums and families appear. The objective and
 * constraint builders look up variables in the VariablesByKind that declare_variables fills, so
 * they must run after it; a needed kind without variables makes them throw std::logic_error.
 */
#include "dataset/qplib/to_problem.hpp"

#include <stdexcept>
#include <string>

#include "dataset/model_building.hpp"
#include "dataset/qplib/constraint_terms.hpp"
#include "model/expression/dimensions.hpp"
#include "model/problem/constraint.hpp"

namespace quenlith::dataset {

namespace {

using namespace quenlith::model;

// The declarations of a kind whose variables carry bounds from the instance.
struct BoundedKind {
    // The VariablesByKind slot that receives the built variable and its count placeholder.
    VarKind kind;
    // Each triple goes to declare as name, description, LaTeX, e.g. {"ni", "Number of integer
    // variables", "N^I"}.
    const char* count[3];  // name, description, LaTeX
    const char* upper[3];
    const char* lower[3];
    const char* variable[3];
    // Called with name, shape, lower bound, upper bound, then the LaTeX text before the
    // description, as declare_bounded_kind passes them.
    Result<DecisionVar> (*build)(std::string, std::vector<Expression>, DecisionVarBound, DecisionVarBound, OptText,
                                 OptText);
};

constexpr BoundedKind kIntegerKind = {
    VarKind::Integer,
    {"ni", "Number of integer variables", "N^I"},
    {"ui", "Upper bounds for integer variables", "u^I"},
    {"li", "Lower bounds for integer variables", "l^I"},
    {"xi", "Integer variables", "x^I"},
    &new_integer_var,
};
constexpr BoundedKind kContinuousKind = {
    VarKind::Continuous,
    {"nr", "Number of real variables", "N^R"},
    {"ur", "Upper bounds for real variables", "u^R"},
    {"lr", "Lower bounds for real variables", "l^R"},
    {"xr", "Real variables", "x^R"},
    &new_continuous_var,
};

// ndim is 0 for the scalar count and 1 for the per-variable bound arrays.
Placeholder declare(const char* const (&texts)[3], std::uint64_t ndim) {
    return new_placeholder(texts[0], ndim, texts[1], texts[2]);
}

// The variable's one dimension is the count placeholder, and its bounds are the lower and upper
// arrays; any failing step returns before vars is changed.
Status declare_bounded_kind(const BoundedKind& k, VariablesByKind& vars) {
    Placeholder count = declare(k.count, 0);
    Placeholder upper = declare(k.upper, 1);
    Placeholder lower = declare(k.lower, 1);
    QL_TRY_ASSIGN(Expression shape, placeholder_to_expression(count));
    QL_TRY_ASSIGN(DecisionVarBound lower_bound, placeholder_to_bound(lower));
    QL_TRY_ASSIGN(DecisionVarBound upper_bound, placeholder_to_bound(upper));
    QL_TRY_ASSIGN(DecisionVar x, k.build(k.variable[0], {std::move(shape)}, std::move(lower_bound),
                                         std::move(upper_bound), k.variable[2], k.variable[1]));
    vars.set(k.kind, std::move(x), std::move(count));
    return ok_status();
}

// The count placeholder and the decision variable of each kind that has variables, in the order
// binary, integer, continuous.
Status declare_variables(const QplibInstanceData& d, VariablesByKind& vars) {
    if (d.nb != 0) {
        // Binary variables get a count but no bound placeholders, and new_binary_var's result is
        // used directly, with no error check.
        Placeholder nb = new_placeholder("nb", 0, "Number of binary variables", "N^B");
        QL_TRY_ASSIGN(Expression shape, placeholder_to_expression(nb));
        vars.set(VarKind::Binary, new_binary_var("xb", {std::move(shape)}, "x^B", "Binary variables"), std::move(nb));
    }
    if (d.ni != 0) QL_TRY(declare_bounded_kind(kIntegerKind, vars));
    if (d.nr != 0) QL_TRY(declare_bounded_kind(kContinuousKind, vars));
    return ok_status();
}

// Each helper builds a Subscript and wraps it as an Expression; the placeholder forms differ in
// taking index expressions or a single element.
Result<Expression> placeholder_at(const Placeholder& p, std::vector<Expression> subscripts) {
    QL_TRY_ASSIGN(Subscript s, subscript_placeholder(p, std::move(subscripts)));
    return subscript_to_expression(s);
}

Result<Expression> placeholder_at_element(const Placeholder& p, const Element& index) {
    QL_TRY_ASSIGN(Subscript s, subscript_placeholder_with_elements(p, {index}));
    return subscript_to_expression(s);
}

Result<Expression> variable_at(const DecisionVar& v, Expression position) {
    QL_TRY_ASSIGN(Subscript s, subscript_decision_var(v, {std::move(position)}));
    return subscript_to_expression(s);
}

// The sum over the objective's terms of one quadratic group.
Result<Expression> objective_quadratic_sum(const QuadraticGroup& group, const VariablesByKind& vars) {
    // Throws rather than returning an error: for example, a nonempty "bi" group needs both binary
    // and integer variables declared.
    auto pair = group_variables(vars, group.key);
    if (!pair) throw std::logic_error("an objective term group has no variables of its kinds");
    const std::string key = group.key;
    const std::string upper = upper_key(key);
    const std::string long_name = group.long_name;
    // Names derive from the key; for "br" they are q0_br, q0_col_br, Q^{0BR} and col^{0BR}.
    Placeholder coefficients = new_placeholder(
        "q0_" + key, 1, "Coefficients of " + long_name + " terms in the objective function", "Q^{0" + upper + "}");
    Placeholder columns = new_placeholder("q0_col_" + key, 2,
                                          "Column indices for " + long_name + " terms in the objective function",
                                          "col^{0" + upper + "}");
    // The index runs over the length of the coefficient array, so the column array must have a row
    // for each coefficient.
    QL_TRY_ASSIGN(ArrayLength length, placeholder_len_at(coefficients, 0));
    QL_TRY_ASSIGN(BelongTo range, range_from_array_length(std::move(length)));
    Element index = new_element("i" + key, std::move(range),
                                "Index for " + long_name + " terms in the objective function", "i");
    QL_TRY_ASSIGN(Expression i, element_to_expression(index));
    // Row i of the two-column placeholder holds the positions of the term's first and second
    // variable within their kinds.
    QL_TRY_ASSIGN(Expression column0, placeholder_at(columns, {i, integer_lit(0)}));
    QL_TRY_ASSIGN(Expression column1, placeholder_at(columns, {i, integer_lit(1)}));
    QL_TRY_ASSIGN(Expression coefficient, placeholder_at(coefficients, {i}));
    QL_TRY_ASSIGN(Expression first, variable_at(pair->first, std::move(column0)));
    QL_TRY_ASSIGN(Expression second, variable_at(pair->second, std::move(column1)));
    // Term i is coefficient[i] * x_first[col[i,0]] * x_second[col[i,1]].
    Expression term = multiply(multiply(std::move(coefficient), std::move(first)), std::move(second));
    QL_TRY_ASSIGN(ReductionOp sum, new_sum_node(std::move(index), std::nullopt, std::move(term)));
    return Expression::make(std::move(sum));
}

// The sum over the linear objective coefficients of one kind.
Result<Expression> objective_linear_sum(const KindInfo& kind, const VariablesByKind& vars) {
    const auto& entry = vars.at(kind.kind);
    if (!entry) throw std::logic_error("a kind with objective coefficients has no variables");
    const auto& [x, count] = *entry;
    const std::string key = kind.letter;
    const std::string long_name = kind.long_name;
    Placeholder coefficients =
        new_placeholder("b0_" + key, 1, "Coefficients of linear " + long_name + " terms in the objective function",
                        "b^{0" + upper_key(key) + "}");
    // Unlike the quadratic sums, the index range is bounded by the kind's count placeholder, so
    // the coefficient array is read once per variable of the kind.
    QL_TRY_ASSIGN(Expression end, placeholder_to_expression(count));
    QL_TRY_ASSIGN(BelongTo range, new_range(integer_lit(0), std::move(end)));
    Element index = new_element("i" + key, std::move(range),
                                "Index for " + long_name + " term linear coefficients (obf function)", "i");
    QL_TRY_ASSIGN(Subscript x_at, subscript_decision_var_with_elements(x, index));
    QL_TRY_ASSIGN(Expression variable, subscript_to_expression(x_at));
    QL_TRY_ASSIGN(Expression coefficient, placeholder_at_element(coefficients, index));
    QL_TRY_ASSIGN(ReductionOp sum, new_sum_node(std::move(index), std::nullopt,
                                                multiply(std::move(coefficient), std::move(variable))));
    return Expression::make(std::move(sum));
}

Result<Expression> build_objective(const QplibInstanceData& d, const VariablesByKind& vars) {
    // Starts from literal 0, so with only group "rr" and list b0_r the result is ((0 + sum_rr) +
    // (0 + sum_r)) + constant.
    Expression quadratic = integer_lit(0);
    for (std::size_t g = 0; g < kQuadraticGroups.size(); ++g) {
        if (d.objective_quadratic_terms.values[g].empty()) continue;
        QL_TRY_ASSIGN(Expression sum, objective_quadratic_sum(kQuadraticGroups[g], vars));
        quadratic = add(std::move(quadratic), std::move(sum));
    }
    Expression linear = integer_lit(0);
    // Must stay in kKinds order b, i, r, because k indexes both this array and kKinds.
    const std::vector<double>* lists[] = {&d.b0_b, &d.b0_i, &d.b0_r};  // in the order of kKinds
    for (std::size_t k = 0; k < kKinds.size(); ++k) {
        if (lists[k]->empty()) continue;
        QL_TRY_ASSIGN(Expression sum, objective_linear_sum(kKinds[k], vars));
        linear = add(std::move(linear), std::move(sum));
    }
    // The constant is appended even when it is zero.
    return add(add(std::move(quadratic), std::move(linear)), float_lit(d.objective_constant));
}

// One constraint over the rows that have a finite bound of one side: terms(rows[j]) (sense) bounds[j]
// for every j.
struct ConstraintFamily {
    // Used as the constraint's name and, through it, as its key in the problem's constraint map.
    const char* name;
    ConstraintSense sense;
    const char* bounds_name;
    const char* bounds_description;
    const char* bounds_latex;
    const char* rows_name;
    const char* rows_description;
    const char* rows_latex;
    const char* index_description;
};

// bounds[j] and rows[j] share the element j, and the row expression picks which constraint row
// build_qplib_constraint_terms sums for the left side.
Result<Constraint> build_family(const ConstraintFamily& f, const QplibInstanceData& d, const VariablesByKind& vars) {
    Placeholder bounds = new_placeholder(f.bounds_name, 1, f.bounds_description, f.bounds_latex);
    Placeholder rows = new_placeholder(f.rows_name, 1, f.rows_description, f.rows_latex);
    QL_TRY_ASSIGN(ArrayLength length, placeholder_len_at(rows, 0));
    QL_TRY_ASSIGN(BelongTo range, range_from_array_length(std::move(length)));
    Element j = new_element_from_text("j", std::move(range), std::string(f.index_description), std::nullopt);
    QL_TRY_ASSIGN(Expression bound, placeholder_at_element(bounds, j));
    QL_TRY_ASSIGN(Expression row, placeholder_at_element(rows, j));
    QL_TRY_ASSIGN(Expression left, build_qplib_constraint_terms(std::move(row), d, vars));
    // The single forall over j makes one constraint stand for every listed row.
    QL_TRY_ASSIGN(ForallList forall, new_forall_list({ForallIndex{std::move(j), std::nullopt}}));
    return build_constraint(f.name, f.sense, std::move(left), std::move(bound), std::move(forall));
}

// Lower bounds c^l pair with >= and upper bounds c^u with <=; the placeholder names are what the
// instance data must be bound under.
constexpr ConstraintFamily kGreaterThanEq = {
    "Greater-than-eq", ConstraintSense::GreaterThanEqual, "constr_c_l", ">= Constraint right-hand sides", "c^l",
    "gte_idx", "Indices of greater-than-eq constraints", "gte", "Index for GTE constraints"};
constexpr ConstraintFamily kLessThanEq = {
    "Less-than-eq", ConstraintSense::LessThanEqual, "constr_c_u", "<= Constraint right-hand sides", "c^u",
    "lte_idx", "Indices of less-than-eq constraint", "lte", "Index for LTE constraints"};

}  // namespace

Result<Problem> qplib_to_problem(const QplibInstanceData& d) {
    // Any sense other than Maximize maps to Minimize.
    Problem problem = new_problem(d.name, d.sense == ObjectiveSense::Maximize ? ProblemSense::Maximize
                                                                              : ProblemSense::Minimize);
    VariablesByKind vars;
    QL_TRY(declare_variables(d, vars));
    QL_TRY_ASSIGN(problem.objective, build_objective(d, vars));
    // A family is added only when its row list is nonempty; the two families have different names,
    // so neither replaces the other in the map.
    if (!d.gte_idx.empty()) {
        QL_TRY_ASSIGN(Constraint c, build_family(kGreaterThanEq, d, vars));
        // The name is copied out first because the order in which function arguments are evaluated
        // is unspecified, and moving c could otherwise empty the name before it is read.
        std::string name = c.name;
        problem.constraints.insert_or_assign(std::move(name), std::move(c));
    }
    if (!d.lte_idx.empty()) {
        QL_TRY_ASSIGN(Constraint c, build_family(kLessThanEq, d, vars));
        std::string name = c.name;
        problem.constraints.insert_or_assign(std::move(name), std::move(c));
    }
    return problem;
}

}  // namespace quenlith::dataset
