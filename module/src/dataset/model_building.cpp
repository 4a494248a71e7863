/*
 * Wraps model operations so converters can subscript decision variables and make index elements
 * from plain text. Both subscript entry points convert their subscripts first and then share one
 * checked path.
 */
#include "dataset/model_building.hpp"

#include <string>

namespace quenlith::dataset {

namespace {

// The subscripts are checked before the variable, and the count against the dimensionality last.
Result<model::Subscript> subscript_checked(const model::DecisionVar& variable,
                                           Result<std::vector<model::Expression>> subscripts) {
    // A subscript failure is returned before the variable is converted, so it takes precedence
    // over a variable without a shape.
    if (!subscripts.ok()) return std::move(subscripts).error();
    Result<model::SubscriptedVariable> v = model::decision_var_to_subscripted_variable(variable);
    if (!v.ok()) return std::move(v).error();
    return model::new_subscript(std::move(v).value(), std::move(subscripts).value());
}

}  // namespace

Result<model::Subscript> subscript_decision_var_with_elements(const model::DecisionVar& variable,
                                                              model::Element index) {
    // The single element is wrapped in a one-item list so it goes through the same conversion as a
    // list of subscripts.
    std::vector<model::Element> one;
    one.push_back(std::move(index));
    return subscript_checked(variable, model::elements_to_subscripts(one));
}

Result<model::Subscript> subscript_decision_var(const model::DecisionVar& variable,
                                                std::vector<model::Expression> subscripts) {
    return subscript_checked(variable, model::validate_subscripts(std::move(subscripts)));
}

model::Element new_element_from_text(std::string_view name, model::BelongTo belong_to, model::OptText description,
                                     model::OptText latex) {
    return model::new_element(std::string(name), std::move(belong_to), std::move(description), std::move(latex));
}

}  // namespace quenlith::dataset
