#include "python/common/subscript_index.hpp"

#include <new>

#include "model/expression/builders.hpp"
#include "model/expression/dimensions.hpp"
#include "python/common/conversions.hpp"
#include "python/common/sequence.hpp"

namespace quenlith::py {

using namespace quenlith::model;

namespace {

// Past this many stored subscripts a list is refused outright: no array of the system has that many
// dimensions left to subscript in a real model, and storing more would be an unbounded allocation.
constexpr std::uint64_t kMaxStoredSubscripts = std::uint64_t{1} << 20;

}  // namespace

bool extract_subscripts(PyObject* index, SubscriptList& out, std::uint64_t keep) {
    out.subscripts.clear();
    out.count = 0;
    bool has_decision_var = false;

    auto one = extract_expression(index);
    if (one.ok()) {
        has_decision_var = contains_decision_var(one.value());
        out.subscripts.push_back(std::move(one).value());
        out.count = 1;
    } else {
        if (is_pending_exception(one.error())) return false;
        // Not one expression: the index must be a sequence of expressions.
        try {
            const bool read = for_each_sequence_item(index, kRefuseStrAsVec, [&](PyObject* item) {
                auto e = extract_expression(item);
                if (!e.ok()) {
                    raise_error(e.error());
                    return false;
                }
                // Decision variables are reported only after every item converted.
                if (!has_decision_var && contains_decision_var(e.value())) has_decision_var = true;
                ++out.count;
                if (out.subscripts.size() < keep) {
                    if (out.subscripts.size() >= kMaxStoredSubscripts) {
                        PyErr_SetString(PyExc_MemoryError, "too many subscripts");
                        return false;
                    }
                    out.subscripts.push_back(std::move(e).value());
                }
                // A long lazy sequence stays interruptible.
                return (out.count & 0xFFF) != 0 || PyErr_CheckSignals() >= 0;
            });
            if (!read) return false;
        } catch (const std::bad_alloc&) {
            PyErr_NoMemory();
            return false;
        }
    }
    if (out.count == 0) {
        raise_error(no_subscripts_error());
        return false;
    }
    if (has_decision_var) {
        raise_error(decision_var_subscript_error());
        return false;
    }
    return true;
}

}  // namespace quenlith::py
