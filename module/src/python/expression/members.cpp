// Placeholder implementation until the member set lands: layout and deallocation only.
#include "python/expression/members.hpp"

namespace quenlith::py {

void add_expression_members(ClassDef& d, ClassId, ExpressionMemberOptions) {
    set_value_layout<model::Expression>(d);
}

void add_condition_members(ClassDef& d, ClassId) { set_value_layout<model::ConditionalExpr>(d); }

}  // namespace quenlith::py
