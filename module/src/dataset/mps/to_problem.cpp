/*
 * Builds the symbolic model of an MPS instance from three variable kinds, binary, integer and
 * real, each described by a KindSpec of placeholder names and texts. For each kind with a nonzero
 * count, declare_kind declares a count placeholder and a variable sized by it. Integer and real
 * variables also get bound placeholders. A kind that has objective coefficients adds a sum term to
 * the objective. The resulting Groups feed three constraint families. In each family, every row
 * picked by an index array sums the sparse entries e[row, i] * x[col[row, i]] of each kind and
 * compares them with b[row].
 */
#include "dataset/mps/to_problem.hpp"

#include <optional>
#include <string>

#include "dataset/model_building.hpp"

namespace quenlith::dataset::mps {

using namespace quenlith::model;

namespace {

// One variable kind: its names and texts.
struct KindSpec {
    // Each item is a name, description and latex triple, except that the index has no latex text.
    // The six bound fields are null in kBinary, and declare_kind never reads them for the Binary
    // kind.
    const char* count;        // nb
    const char* count_desc;
    const char* count_latex;
    const char* upper;        // ui (not for binaries)
    const char* upper_desc;
    const char* upper_latex;
    const char* lower;
    const char* lower_desc;
    const char* lower_latex;
    const char* objective;    // cb
    const char* objective_desc;
    const char* objective_latex;
    const char* coefficients;  // eb
    const char* coefficients_desc;
    const char* coefficients_latex;
    const char* columns;      // colb
    const char* columns_desc;
    const char* columns_latex;
    const char* variable;     // xb
    const char* variable_desc;
    const char* variable_latex;
    const char* index;        // ib
    const char* index_desc;
};

constexpr KindSpec kBinary{
    "nb", "Size of binary variables", "N^B", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    "cb", "Coefficients of binary variables in objective function", "c^B",
    "eb", "Coefficients for binary variables", "e^B", "colb", "Column indices for binary variables", "col^B",
    "xb", "Binary variables", "x^B", "ib", "Index for binary variables"};
constexpr KindSpec kInteger{
    "ni", "Size of integer variables", "N^I", "ui", "Upper bounds for integer variables", "u^I",
    "li", "Lower bounds for integer variables", "l^I",
    "ci", "Coefficients of integer variables in objective function", "c^I",
    "ei", "Coefficients for integer variables", "e^I", "coli", "Column indices for integer variables", "col^I",
    "xi", "Integer variables", "x^I", "ii", "Index for integer variables"};
constexpr KindSpec kReal{
    "nr", "Size of real variables", "N^R", "ur", "Upper bounds for real variables", "u^R",
    "lr", "Lower bounds for real variables", "l^R",
    "cr", "Coefficients of real variables in objective function", "c^R",
    "er", "Coefficients for real variables", "e^R", "colr", "Column indices for real variables", "col^R",
    "xr", "Real variables", "x^R", "ir", "Index for real variables"};

// Builds std::string from description and latex, so neither may be null. This is why the null
// bound fields of kBinary must never reach it.
Placeholder declare(const char* name, std::uint64_t ndim, const char* description, const char* latex) {
    return new_placeholder(name, ndim, std::string(description), std::string(latex));
}

// The coefficient placeholder, the column placeholder and the variable of a kind with variables.
struct Group {
    // Two-dimensional: the first subscript is the constraint row, the second the position within
    // that row.
    Placeholder coefficients;
    Placeholder columns;
    DecisionVar variable;
};

// sum(i in [0, count)) c[i] * x[i], added to the objective.
Status add_objective_sum(Problem& problem, const KindSpec& k, const Expression& count, const DecisionVar& x) {
    // The range runs from 0 up to the count placeholder expression (nb, ni or nr), so it has one
    // term per variable of the kind.
    QL_TRY_ASSIGN(BelongTo range, new_range(integer_lit(0), count));
    Element index = new_element_from_text(k.index, std::move(range), std::string(k.index_desc), std::nullopt);
    QL_TRY_ASSIGN(Subscript xs, subscript_decision_var_with_elements(x, index));
    QL_TRY_ASSIGN(Expression variable_term, subscript_to_expression(xs));
    // Only the name c is declared here; the coefficient values stay in the instance data under
    // that key.
    Placeholder c = declare(k.objective, 1, k.objective_desc, k.objective_latex);
    QL_TRY_ASSIGN(Subscript cs, subscript_placeholder_with_elements(std::move(c), {index}));
    QL_TRY_ASSIGN(Expression coefficient_term, subscript_to_expression(cs));
    QL_TRY_ASSIGN(ReductionOp sum, new_sum_node(std::move(index), std::nullopt,
                                                multiply(std::move(coefficient_term), std::move(variable_term))));
    // The term is added to whatever objective already exists. Across the calls in mps_to_problem,
    // the objective becomes the binary, integer and real sums in that order.
    problem.objective = add(std::move(problem.objective), Expression::make(std::move(sum)));
    return ok_status();
}

// The declarations of one kind; its group when it has variables.
Result<std::optional<Group>> declare_kind(Problem& problem, const KindSpec& k, DecisionVarKind kind,
                                          std::uint64_t count, const std::vector<double>& objective) {
    // With a zero count, no placeholder, variable or objective term is declared. The kind then
    // also stays out of every constraint family.
    if (count == 0) return std::optional<Group>();
    // The same zero-dimensional count expression gives both the variable's shape and the range of
    // the objective sum.
    QL_TRY_ASSIGN(Expression n, placeholder_to_expression(declare(k.count, 0, k.count_desc, k.count_latex)));
    std::optional<DecisionVar> x;
    if (kind == DecisionVarKind::Binary) {
        x = new_binary_var(k.variable, {n}, std::string(k.variable_latex), std::string(k.variable_desc));
    } else {
        Placeholder upper = declare(k.upper, 1, k.upper_desc, k.upper_latex);
        Placeholder lower = declare(k.lower, 1, k.lower_desc, k.lower_latex);
        QL_TRY_ASSIGN(DecisionVarBound lo, placeholder_to_bound(std::move(lower)));
        QL_TRY_ASSIGN(DecisionVarBound up, placeholder_to_bound(std::move(upper)));
        // Both constructors share one signature, so a function pointer picks the integer or the
        // continuous one.
        auto make = kind == DecisionVarKind::Integer ? &new_integer_var : &new_continuous_var;
        QL_TRY_ASSIGN(x, make(k.variable, {n}, std::move(lo), std::move(up), std::string(k.variable_latex),
                              std::string(k.variable_desc)));
    }
    // Only the emptiness of the coefficient vector is checked, and its values are never read. A
    // kind with variables but no coefficients therefore has no objective term.
    if (!objective.empty()) QL_TRY(add_objective_sum(problem, k, n, *x));
    return std::optional<Group>(Group{declare(k.coefficients, 2, k.coefficients_desc, k.coefficients_latex),
                                      declare(k.columns, 2, k.columns_desc, k.columns_latex), std::move(*x)});
}

// sum(i in [0, len(e[row]))) e[row, i] * x[col[row, i]]
Result<Expression> row_sum(const Group& g, const Expression& row) {
    // Subscripting e with the row alone yields that row's entries. Their length at axis 0 bounds
    // i, so rows may differ in length.
    QL_TRY_ASSIGN(Subscript e_row, subscript_placeholder(g.coefficients, {row}));
    QL_TRY_ASSIGN(ArrayLength length, subscript_len_at(e_row, 0));
    QL_TRY_ASSIGN(BelongTo range, range_from_array_length(std::move(length)));
    // The index name embeds the coefficient name, for example "i_eb" and "i_ei". The sums of
    // several kinds, added into one expression, thus never share an index name.
    Element i = new_element("i_" + g.coefficients.name, std::move(range),
                            std::string("Index for variables in a given constraint"), std::string("i"));
    QL_TRY_ASSIGN(Expression i_expr, element_to_expression(i));
    // The subscripts are copied for e and then moved into the col subscript, which must therefore
    // come last.
    std::vector<Expression> subscripts{row, std::move(i_expr)};
    QL_TRY_ASSIGN(Subscript es, subscript_placeholder(g.coefficients, subscripts));
    QL_TRY_ASSIGN(Expression coefficient_term, subscript_to_expression(es));
    QL_TRY_ASSIGN(Subscript cols, subscript_placeholder(g.columns, std::move(subscripts)));
    QL_TRY_ASSIGN(Expression column_term, subscript_to_expression(cols));
    // The variable is indexed by the value col[row, i], not by i itself.
    QL_TRY_ASSIGN(Subscript xs, subscript_decision_var(g.variable, {std::move(column_term)}));
    QL_TRY_ASSIGN(Expression variable_term, subscript_to_expression(xs));
    QL_TRY_ASSIGN(ReductionOp sum, new_sum_node(std::move(i), std::nullopt,
                                                multiply(std::move(coefficient_term), std::move(variable_term))));
    return Expression::make(std::move(sum));
}

// One family: forall j in [0, len(idx)): sum over the kinds of row_sum(idx[j]) <sense> b[idx[j]].
Status add_family(Problem& problem, const char* name, ConstraintSense sense, const Placeholder& idx,
                  const Placeholder& b, const std::vector<const Group*>& groups) {
    // The family has one constraint per entry of its index array.
    QL_TRY_ASSIGN(ArrayLength length, placeholder_len_at(idx, 0));
    QL_TRY_ASSIGN(BelongTo range, range_from_array_length(std::move(length)));
    Element j = new_element_from_text("j", std::move(range), std::string("Index for constraints"), std::nullopt);
    QL_TRY_ASSIGN(Subscript idx_j, subscript_placeholder_with_elements(idx, {j}));
    QL_TRY_ASSIGN(Expression row, subscript_to_expression(idx_j));
    // The left side starts as literal 0, and each group's row sum is added to it.
    Expression left = integer_lit(0);
    for (const Group* g : groups) {
        QL_TRY_ASSIGN(Expression sum, row_sum(*g, row));
        left = add(std::move(left), std::move(sum));
    }
    // With no groups the left side is still 0, and the family adds no constraint. An instance with
    // nb, ni and nr all zero therefore gets none.
    if (eq_expression(left, integer_lit(0))) return ok_status();
    QL_TRY_ASSIGN(Subscript b_row, subscript_placeholder(b, {row}));
    QL_TRY_ASSIGN(Expression right, subscript_to_expression(b_row));
    QL_TRY_ASSIGN(ForallList forall, new_forall_list({ForallIndex{std::move(j), std::nullopt}}));
    QL_TRY_ASSIGN(Constraint c, build_constraint(name, sense, std::move(left), std::move(right), std::move(forall)));
    // Constraints are keyed by name, so a second family with the same name would replace the
    // first. The three names used below are distinct.
    problem.constraints.insert_or_assign(c.name, std::move(c));
    return ok_status();
}

}  // namespace

Result<Problem> mps_to_problem(const MpsInstanceData& data) {
    // Any sense other than Maximize gives a minimization problem.
    Problem problem = new_problem(data.name, data.sense == ObjectiveSense::Maximize ? ProblemSense::Maximize
                                                                                     : ProblemSense::Minimize);
    // The order of these three calls fixes the order of the objective terms.
    QL_TRY_ASSIGN(std::optional<Group> binary, declare_kind(problem, kBinary, DecisionVarKind::Binary, data.nb, data.cb));
    QL_TRY_ASSIGN(std::optional<Group> integer, declare_kind(problem, kInteger, DecisionVarKind::Integer, data.ni, data.ci));
    QL_TRY_ASSIGN(std::optional<Group> real, declare_kind(problem, kReal, DecisionVarKind::Continuous, data.nr, data.cr));

    // All three families share b, indexed by the row number that each family's index array
    // selects.
    const Placeholder b = declare("b", 1, "Right hand side of constraints", "b");
    const Placeholder eq_idx = declare("eq_idx", 1, "Indices of equality constraints", "eq");
    const Placeholder lte_idx = declare("lte_idx", 1, "Indices of less-than-eq constraints", "lte");
    const Placeholder gte_idx = declare("gte_idx", 1, "Indices of greater-than-eq constraints", "gte");

    // In the constraints the integer kind comes first (in the objective the binary kind does).
    std::vector<const Group*> groups;
    // The pointers refer to the local optionals, which outlive groups and the add_family calls.
    for (const std::optional<Group>* g : {&integer, &binary, &real})
        if (g->has_value()) groups.push_back(&**g);

    QL_TRY(add_family(problem, "Equality constraint", ConstraintSense::Equal, eq_idx, b, groups));
    QL_TRY(add_family(problem, "Inequality constraint (<=)", ConstraintSense::LessThanEqual, lte_idx, b, groups));
    QL_TRY(add_family(problem, "Inequality constraint (>=)", ConstraintSense::GreaterThanEqual, gte_idx, b, groups));
    return problem;
}

}  // namespace quenlith::dataset::mps
