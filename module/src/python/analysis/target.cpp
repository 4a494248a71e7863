/*
 * Fills an AnalysisTarget from a Python value by moving in the value of the first converter that
 * succeeds; each refused converter only leaves a discarded Result behind.
 */
#include "python/analysis/target.hpp"

#include <string>

#include "python/common/index_argument.hpp"
#include "python/common/conversions.hpp"
#include "python/problem/conversions.hpp"

namespace quenlith::py {

using namespace quenlith::model;

bool extract_analysis_target(PyObject* obj, AnalysisTarget& out) {
    if (auto e = extract_expression(obj); e.ok()) {
        out = std::move(e).value();
        return true;
    }
    if (auto c = extract_conditional_expr(obj); c.ok()) {
        out = std::move(c).value();
        return true;
    }
    if (auto p = extract_problem(obj); p.ok()) {
        out = std::move(p).value();
        return true;
    }
    if (auto c = extract_constraint(obj); c.ok()) {
        out = std::move(c).value();
        return true;
    }
    if (auto t = extract_custom_penalty_term(obj); t.ok()) {
        out = std::move(t).value();
        return true;
    }
    ForallList list;
    if (extract_forall_list(obj, list)) {
        out = std::move(list);
        return true;
    }
    // Only a fatal exception is kept; any other pending one, such as the forall list's generic
    // TypeError, is cleared so that the unsupported-type message replaces it.
    if (pending_is_fatal()) return false;
    PyErr_Clear();
    std::string text = std::string("the type of obj (= ") + Py_TYPE(obj)->tp_name + ") is unsupported";
    set_error(PyExc_TypeError, text);
    return false;
}

}  // namespace quenlith::py
