/*
 * Builds the symbolic left-hand side of one QPLIB constraint row as the sum of one term sum per
 * group of terms. A group counts only when at least one constraint in the instance data has terms
 * in it. For each such group it declares a coefficient placeholder, a column-position placeholder
 * and an index element that runs over that row's term count. It then sums, over that index, the
 * coefficient times the variables picked by the column positions. Quadratic groups are added first
 * and linear groups after them, on top of literal zeros.
 */
#include "dataset/qplib/constraint_terms.hpp"

#include <stdexcept>
#include <string>

#include "dataset/model_building.hpp"
#include "model/expression/dimensions.hpp"

namespace quenlith::dataset {

namespace {

using namespace quenlith::model;

// True as soon as one record's list for the group is non-empty. With no records, or only empty
// lists, it is false, and the caller declares nothing for that group.
template <class Record, class Get>
bool group_present(const std::vector<Record>& records, Get values) {
    for (const Record& r : records)
        if (!values(r).empty()) return true;
    return false;
}

// A subscript of the placeholder with its own LaTeX text, as an expression.
Result<Expression> subscript_with_latex(const Placeholder& p, std::vector<Expression> subscripts,
                                        std::string latex) {
    QL_TRY_ASSIGN(Subscript s, subscript_placeholder(p, std::move(subscripts)));
    // Replaces the LaTeX text produced by subscript_placeholder with the caller's, such as the
    // placeholder's own text followed by "_{i}".
    s.latex = std::move(latex);
    return subscript_to_expression(s);
}

Result<Expression> subscripted_variable(const DecisionVar& v, Expression position) {
    QL_TRY_ASSIGN(Subscript s, subscript_decision_var(v, {std::move(position)}));
    return subscript_to_expression(s);
}

// What one group declares for a row: the coefficient placeholder K, the column-position placeholder
// col_K, and the index element i_K over [0, len(K[row])), with i_K as an expression.
struct RowGroup {
    Placeholder coefficients;
    Placeholder columns;
    Element index;
    Expression i;
};

Result<RowGroup> declare_row_group(const std::string& key, const std::string& long_name, const char* letter,
                                   std::uint64_t column_ndim, const Expression& row) {
    const std::string upper = upper_key(key);
    RowGroup g;
    // The coefficient placeholder always has two dimensions, row and term. The column placeholder
    // takes `column_ndim`: 3 for quadratic groups, where the last axis chooses which variable of
    // the pair, and 2 for linear groups.
    g.coefficients = new_placeholder(key, 2, "Coefficients of " + long_name + " terms in constraints",
                                     std::string(letter) + "^{j" + upper + "}");
    g.columns = new_placeholder("col_" + key, column_ndim, "Column indices for " + long_name + " terms in constraints",
                                "col^{j" + upper + "}");
    QL_TRY_ASSIGN(Subscript at_row, subscript_placeholder(g.coefficients, {row}));
    at_row.latex = g.coefficients.latex;
    // The index range is the length of K[row] along its first axis, so i_K covers exactly the
    // terms this row has. A row with no terms in the group gives an empty range.
    QL_TRY_ASSIGN(ArrayLength length, subscript_len_at(at_row, 0));
    QL_TRY_ASSIGN(BelongTo range, range_from_array_length(std::move(length)));
    g.index = new_element("i_" + key, std::move(range), "Index for " + long_name + " terms in a given constraint", "i");
    QL_TRY_ASSIGN(g.i, element_to_expression(g.index));
    return g;
}

Result<Expression> sum_over(RowGroup& g, Expression term) {
    // Moves g.index into the sum node. A RowGroup can therefore feed one sum only, and g.i must
    // already have been built from the index before this call.
    QL_TRY_ASSIGN(ReductionOp sum, new_sum_node(std::move(g.index), std::nullopt, std::move(term)));
    return Expression::make(std::move(sum));
}

// The sum over the row's terms of one quadratic group: K[row, i] * first[col_K[row, i, 0]] *
// second[col_K[row, i, 1]].
Result<Expression> quadratic_group_sum(const QuadraticGroup& group, const Expression& row,
                                       const VariablesByKind& vars) {
    auto pair = group_variables(vars, group.key);
    // A group that has terms in the data but no variables of its kinds is thrown as a logic error
    // rather than returned as a Result error.
    if (!pair) throw std::logic_error("a constraint term group has no variables of its kinds");
    QL_TRY_ASSIGN(RowGroup g, declare_row_group(group.key, group.long_name, "Q", 3, row));
    const std::string& column_latex = *g.columns.latex;
    // Position 0 of the column pair subscripts the group's first variable and position 1 its
    // second. For example, col_K[row, i] = (2, 5) yields K[row, i] * first[2] * second[5].
    QL_TRY_ASSIGN(Expression column0, subscript_with_latex(g.columns, {row, g.i, integer_lit(0)}, column_latex + "_{i, 0}"));
    QL_TRY_ASSIGN(Expression column1, subscript_with_latex(g.columns, {row, g.i, integer_lit(1)}, column_latex + "_{i, 1}"));
    QL_TRY_ASSIGN(Expression coefficient, subscript_with_latex(g.coefficients, {row, g.i}, *g.coefficients.latex + "_{i}"));
    QL_TRY_ASSIGN(Expression first, subscripted_variable(pair->first, std::move(column0)));
    QL_TRY_ASSIGN(Expression second, subscripted_variable(pair->second, std::move(column1)));
    return sum_over(g, multiply(multiply(std::move(coefficient), std::move(first)), std::move(second)));
}

// The sum over the row's terms of one linear group: K[row, i] * x[col_K[row, i]].
Result<Expression> linear_group_sum(const KindInfo& kind, const Expression& row, const VariablesByKind& vars) {
    auto variable = variable_of_kind(vars, kind.kind);
    if (!variable) throw std::logic_error("a constraint term group has no variables of its kind");
    QL_TRY_ASSIGN(RowGroup g, declare_row_group(kind.letter, kind.long_name, "b", 2, row));
    QL_TRY_ASSIGN(Expression coefficient, subscript_with_latex(g.coefficients, {row, g.i}, *g.coefficients.latex + "_{i}"));
    QL_TRY_ASSIGN(Expression column, subscript_with_latex(g.columns, {row, g.i}, *g.columns.latex + "_{i}"));
    QL_TRY_ASSIGN(Expression x, subscripted_variable(*variable, std::move(column)));
    return sum_over(g, multiply(std::move(coefficient), std::move(x)));
}

}  // namespace

Result<Expression> build_qplib_constraint_terms(Expression row, const QplibInstanceData& data,
                                                const VariablesByKind& vars) {
    // Starting from the literal 0 means a row with no present group still yields a valid
    // expression, 0 + 0.
    Expression quadratic = integer_lit(0);
    for (std::size_t g = 0; g < kQuadraticGroups.size(); ++g) {
        if (!group_present(data.constraint_quadratic_terms, [g](const QuadraticTerms& t) -> const auto& {
                return t.values[g];
            }))
            continue;
        QL_TRY_ASSIGN(Expression sum, quadratic_group_sum(kQuadraticGroups[g], row, vars));
        quadratic = add(std::move(quadratic), std::move(sum));
    }
    Expression linear = integer_lit(0);
    for (const KindInfo& kind : kKinds) {
        // The linear group slot is found from the kind's letter. The same slot indexes
        // `LinearTerms::values` below, as well as the instance-data side that filled it.
        const std::size_t g = linear_group_index(kind.letter);
        if (!group_present(data.constraint_linear_terms, [g](const LinearTerms& t) -> const auto& {
                return t.values[g];
            }))
            continue;
        QL_TRY_ASSIGN(Expression sum, linear_group_sum(kind, row, vars));
        linear = add(std::move(linear), std::move(sum));
    }
    return add(std::move(quadratic), std::move(linear));
}

}  // namespace quenlith::dataset
