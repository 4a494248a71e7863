#include "dataset/qplib/constraint_terms.hpp"

#include <stdexcept>
#include <string>

#include "dataset/model_building.hpp"
#include "model/expression/dimensions.hpp"

namespace quenlith::dataset {

namespace {

using namespace quenlith::model;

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
    s.latex = std::move(latex);
    return subscript_to_expression(s);
}

// K[row] for its length, and the index element i_K over [0, len(K[row])).
Result<Element> row_index_element(const Placeholder& coefficients, const Expression& row, const std::string& key,
                                  const char* long_name) {
    QL_TRY_ASSIGN(Subscript at_row, subscript_placeholder(coefficients, {row}));
    at_row.latex = coefficients.latex;
    QL_TRY_ASSIGN(ArrayLength length, subscript_len_at(at_row, 0));
    QL_TRY_ASSIGN(BelongTo range, range_from_array_length(std::move(length)));
    return new_element("i_" + key, std::move(range),
                       "Index for " + std::string(long_name) + " terms in a given constraint", "i");
}

Result<Expression> subscripted_variable(const DecisionVar& v, Expression position) {
    QL_TRY_ASSIGN(Subscript s, subscript_decision_var(v, {std::move(position)}));
    return subscript_to_expression(s);
}

Result<Expression> quadratic_group_sum(const QuadraticGroup& group, const Expression& row,
                                       const VariablesByKind& vars) {
    auto pair = group_variables(vars, group.key);
    if (!pair) throw std::logic_error("a constraint term group has no variables of its kinds");
    const std::string key = group.key;
    const std::string upper = upper_key(key);
    const std::string long_name = group.long_name;
    Placeholder coefficients = new_placeholder(key, 2, "Coefficients of " + long_name + " terms in constraints",
                                               "Q^{j" + upper + "}");
    Placeholder columns = new_placeholder("col_" + key, 3,
                                          "Column indices for " + long_name + " terms in constraints",
                                          "col^{j" + upper + "}");
    QL_TRY_ASSIGN(Element index, row_index_element(coefficients, row, key, group.long_name));
    QL_TRY_ASSIGN(Expression i, element_to_expression(index));
    QL_TRY_ASSIGN(Expression column0,
                  subscript_with_latex(columns, {row, i, integer_lit(0)}, *columns.latex + "_{i, 0}"));
    QL_TRY_ASSIGN(Expression column1,
                  subscript_with_latex(columns, {row, i, integer_lit(1)}, *columns.latex + "_{i, 1}"));
    QL_TRY_ASSIGN(Expression coefficient, subscript_with_latex(coefficients, {row, i}, *coefficients.latex + "_{i}"));
    QL_TRY_ASSIGN(Expression first, subscripted_variable(pair->first, std::move(column0)));
    QL_TRY_ASSIGN(Expression second, subscripted_variable(pair->second, std::move(column1)));
    Expression term = multiply(multiply(std::move(coefficient), std::move(first)), std::move(second));
    QL_TRY_ASSIGN(ReductionOp sum, new_sum_node(std::move(index), std::nullopt, std::move(term)));
    return Expression::make(std::move(sum));
}

Result<Expression> linear_group_sum(const KindInfo& kind, const Expression& row, const VariablesByKind& vars) {
    auto variable = variable_of_kind(vars, kind.kind);
    if (!variable) throw std::logic_error("a constraint term group has no variables of its kind");
    const std::string key = kind.letter;
    const std::string upper = upper_key(key);
    const std::string long_name = kind.long_name;
    Placeholder coefficients = new_placeholder(key, 2, "Coefficients of " + long_name + " terms in constraints",
                                               "b^{j" + upper + "}");
    Placeholder columns = new_placeholder("col_" + key, 2,
                                          "Column indices for " + long_name + " terms in constraints",
                                          "col^{j" + upper + "}");
    QL_TRY_ASSIGN(Element index, row_index_element(coefficients, row, key, kind.long_name));
    QL_TRY_ASSIGN(Expression i, element_to_expression(index));
    QL_TRY_ASSIGN(Expression coefficient, subscript_with_latex(coefficients, {row, i}, *coefficients.latex + "_{i}"));
    QL_TRY_ASSIGN(Expression column, subscript_with_latex(columns, {row, i}, *columns.latex + "_{i}"));
    QL_TRY_ASSIGN(Expression x, subscripted_variable(*variable, std::move(column)));
    QL_TRY_ASSIGN(ReductionOp sum, new_sum_node(std::move(index), std::nullopt, multiply(std::move(coefficient), std::move(x))));
    return Expression::make(std::move(sum));
}

}  // namespace

Result<Expression> build_qplib_constraint_terms(Expression row, const QplibInstanceData& data,
                                                const VariablesByKind& vars) {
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
