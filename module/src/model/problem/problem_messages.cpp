/*
 * Builds the ModelingError texts for duplicated names and forall failures, joining name lists with
 * ", " so that every caller produces the same wording.
 */
#include "model/problem/problem_messages.hpp"

namespace quenlith::model {

namespace {

void join(std::string& out, const std::vector<std::string>& names) {
    for (std::size_t k = 0; k < names.size(); ++k) {
        // A separator goes before every name but the first: {a, b, c} gives "a, b, c", and an
        // empty list adds nothing.
        if (k) out += ", ";
        out += names[k];
    }
}

}  // namespace

Error duplicated_name_error(const std::vector<std::string>& names) {
    std::string m = "Duplicated name -- different variables share the same name(s): ";
    join(m, names);
    return modeling_error(std::move(m));
}

Error format_forall_error(const std::vector<std::string>& already_bound) {
    std::string m = "Invalid forall -- Elements in forall list are already associated with operators in the expression: ";
    join(m, already_bound);
    return modeling_error(std::move(m));
}

// Names come from each caller in the order given; nothing is sorted or deduplicated here.
Error format_forall_error(const std::vector<std::string>& forall_names,
                          const std::vector<std::string>& expression_names) {
    std::string m = "Invalid forall:";
    // Each section is added only when its list is non-empty, expression names first; with both
    // lists empty the message is just "Invalid forall:".
    if (!expression_names.empty()) {
        m += "\nExpression contained elements not used in the forall list or any operator: ";
        join(m, expression_names);
    }
    if (!forall_names.empty()) {
        m += "\nForall list contained elements not in expression or already associated with operators: ";
        join(m, forall_names);
    }
    return modeling_error(std::move(m));
}

}  // namespace quenlith::model
