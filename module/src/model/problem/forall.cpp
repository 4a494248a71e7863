#include "model/problem/forall.hpp"

#include "model/analysis/element_collector.hpp"

namespace quenlith::model {

Result<ForallList> new_forall_list(ForallList entries) {
    // The seen set refers to the entries' own Elements, which stay in place until the list is returned.
    ElementSet seen;
    seen.reserve(entries.size());
    for (const ForallIndex& entry : entries) {
        if (!seen.insert(element_ref(*entry.element)).second) return modeling_error("forall has duplicated indices");
        if (!entry.condition) continue;
        // Elements bound inside the condition (by its own sums) are not looked at, only its free uses.
        ConditionElements sets = collect_condition_elements(*entry.condition);
        for (const ElementRef& e : sets.free)
            if (seen.find(e) == seen.end()) return modeling_error("forall scope error");
    }
    return entries;
}

}  // namespace quenlith::model
