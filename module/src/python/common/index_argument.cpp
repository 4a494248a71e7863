/*
 * Turns Python values into index arguments and forall lists, and forall lists back into Python.
 * Each value is tried first as one item (an Element, or a pair of Element and condition) and then
 * as a sequence of items read once into a tuple snapshot. Index errors explain why each
 * alternative failed, while forall errors are one generic TypeError. Interrupts and memory
 * exhaustion return with the exception still pending.
 */
#include "python/common/index_argument.hpp"

#include <vector>

#include "model/print/error_text.hpp"
#include "python/common/conversions.hpp"
#include "python/common/sequence.hpp"

namespace quenlith::py {

using namespace quenlith::model;

namespace {

// For a float given where an Element is expected: TypeError: 'float' object cannot be converted to
// 'Element'.
std::string downcast_reason(PyObject* obj, const char* target) {
    return std::string("TypeError: '") + Py_TYPE(obj)->tp_name + "' object cannot be converted to '" + target + "'";
}

// The header names both variants, then one line per variant carries its reason, so the caller sees
// why each alternative was refused.
std::string enum_error(const char* type_name, const char* first, const std::string& first_reason,
                       const char* second, const std::string& second_reason) {
    std::string s = std::string("failed to extract enum ") + type_name + " ('" + first + " | " + second + "')";
    s += std::string("\n- variant ") + first + " (" + first + "): " + first_reason;
    s += std::string("\n- variant ") + second + " (" + second + "): " + second_reason;
    return s;
}

// Fatal leaves the interpreter's exception pending for the caller; Failed has already turned it
// into reason text.
enum class Outcome { Ok, Failed, Fatal };

// A sequence other than a str, as a tuple of its items; a failure that need not reach the caller is
// taken as the reason ("<exception type>: <text>").
Outcome as_sequence(PyObject* obj, Ref& items, std::string& reason) {
    if (sequence_snapshot(obj, kRefuseStrAsItems, items)) return Outcome::Ok;
    if (pending_is_fatal()) return Outcome::Fatal;
    reason = take_error_text();
    return Outcome::Failed;
}

const Element* element_of(PyObject* obj) {
    if (!is_instance(obj, ClassId::Element)) return nullptr;
    return expr_of(obj).get_if<Element>();
}

// IndexItem: Element, then ConditionalElement. The item shares the element's node.
bool index_item(PyObject* obj, std::optional<IndexItem>& out, std::string& reason) {
    if (element_of(obj)) {
        out.emplace(IndexItem{Box<Element>(expr_of(obj)), std::nullopt});
        return true;
    }
    std::string element_reason = downcast_reason(obj, "Element");
    std::string conditional_reason;
    // Each branch fills only conditional_reason; the Element reason is kept as well, because both
    // appear in the final message.
    if (!PyTuple_Check(obj)) {
        conditional_reason = downcast_reason(obj, "PyTuple");
    } else if (PyTuple_GET_SIZE(obj) != 2) {
        conditional_reason = "TypeError: expected tuple of length 2, but got tuple of length " +
                             std::to_string(PyTuple_GET_SIZE(obj));
    } else {
        PyObject* first = PyTuple_GET_ITEM(obj, 0);
        PyObject* second = PyTuple_GET_ITEM(obj, 1);
        const Element* el = element_of(first);
        if (!el) {
            conditional_reason = "TypeError: failed to extract tuple item 0 of ConditionalElement, caused by " +
                                 downcast_reason(first, "Element");
        } else {
            // The second item must be a condition object; None is refused here, unlike in
            // forall_item.
            auto cond = extract_conditional_expr(second);
            if (cond.ok()) {
                out.emplace(IndexItem{Box<Element>(expr_of(first)), std::move(cond).value()});
                return true;
            }
            conditional_reason = "TypeError: failed to extract tuple item 1 of ConditionalElement, caused by " +
                                 error_to_string(cond.error());
        }
    }
    // The reason has no 'TypeError: ' prefix; extract_index adds it.
    reason = enum_error("IndexItem", "Element", element_reason, "ConditionalElement", conditional_reason);
    return false;
}

// The forall item of one Python value, or false (no exception set). The item shares the element's node.
bool forall_item(PyObject* obj, std::optional<ForallIndex>& out) {
    if (element_of(obj)) {
        out.emplace(ForallIndex{Box<Element>(expr_of(obj)), std::nullopt});
        return true;
    }
    if (!PyTuple_Check(obj) || PyTuple_GET_SIZE(obj) != 2) return false;
    PyObject* first = PyTuple_GET_ITEM(obj, 0);
    if (!element_of(first)) return false;
    PyObject* second = PyTuple_GET_ITEM(obj, 1);
    // A None condition means an unconditioned index, the same as a lone Element;
    // forall_list_into_py writes unconditioned entries in this pair form.
    if (second == Py_None) {
        out.emplace(ForallIndex{Box<Element>(expr_of(first)), std::nullopt});
        return true;
    }
    auto cond = extract_conditional_expr(second);
    if (!cond.ok()) return false;
    out.emplace(ForallIndex{Box<Element>(expr_of(first)), std::move(cond).value()});
    return true;
}

bool forall_list_failed() {
    PyErr_SetString(PyExc_TypeError, "failed to create a forall list object");
    return false;
}

}  // namespace

// One item is tried before a sequence, so an (Element, condition) tuple becomes a single
// conditional item, not a two-item sequence.
bool extract_index(PyObject* obj, const char* name, std::optional<Index>& out) {
    std::optional<IndexItem> item;
    std::string single_reason;
    if (index_item(obj, item, single_reason)) {
        out.emplace(std::in_place_type<IndexItem>, std::move(*item));
        return true;
    }
    single_reason = "TypeError: " + single_reason;

    std::string sequence_reason;
    Ref items;
    // On Fatal the interpreter's exception is returned as is, and no message is built.
    switch (as_sequence(obj, items, sequence_reason)) {
    case Outcome::Fatal: return false;
    case Outcome::Failed: break;
    case Outcome::Ok: {
        Py_ssize_t n = PyTuple_GET_SIZE(items.get());
        std::vector<IndexItem> list;
        list.reserve(static_cast<std::size_t>(n));
        bool all = true;
        for (Py_ssize_t k = 0; k < n; ++k) {
            std::optional<IndexItem> one;
            std::string reason;
            // The first refused item ends the loop, and its reason alone stands for the whole
            // sequence.
            if (!index_item(PyTuple_GET_ITEM(items.get(), k), one, reason)) {
                sequence_reason = "TypeError: " + reason;
                all = false;
                break;
            }
            list.push_back(std::move(*one));
        }
        if (all) {
            out.emplace(std::in_place_type<std::vector<IndexItem>>, std::move(list));
            return true;
        }
        break;
    }
    }
    // For a float this gives: argument 'name': failed to extract enum Index ('Single | Sequence'),
    // then a Single line with the float-to-Element and float-to-PyTuple reasons, then a Sequence
    // line with the snapshot's error text.
    std::string text = std::string("argument '") + name + "': " +
                       enum_error("Index", "Single", single_reason, "Sequence", sequence_reason);
    set_error(PyExc_TypeError, text);
    return false;
}

bool extract_forall_list(PyObject* obj, ForallList& out) {
    // One item first: a lone Element, or a pair of an Element and a condition.
    {
        // When new_forall_list refuses the single item, the value is tried again as a sequence
        // rather than failing at once.
        std::optional<ForallIndex> item;
        if (forall_item(obj, item)) {
            ForallList one;
            one.push_back(std::move(*item));
            auto list = new_forall_list(std::move(one));
            if (list.ok()) {
                out = std::move(list).value();
                return true;
            }
        }
    }
    std::string ignored;
    Ref items;
    switch (as_sequence(obj, items, ignored)) {
    case Outcome::Fatal: return false;
    // The reason text is dropped, so every non-fatal failure gives the same generic TypeError.
    case Outcome::Failed: return forall_list_failed();
    case Outcome::Ok: break;
    }
    Py_ssize_t n = PyTuple_GET_SIZE(items.get());
    ForallList entries;
    entries.reserve(static_cast<std::size_t>(n));
    for (Py_ssize_t k = 0; k < n; ++k) {
        std::optional<ForallIndex> item;
        if (!forall_item(PyTuple_GET_ITEM(items.get(), k), item)) return forall_list_failed();
        entries.push_back(std::move(*item));
    }
    auto list = new_forall_list(std::move(entries));
    if (!list.ok()) return forall_list_failed();
    out = std::move(list).value();
    return true;
}

bool extract_forall_argument(PyObject* obj, std::optional<ForallList>& out) {
    // A null pointer stands for an omitted argument; both it and None leave no forall list.
    if (!obj || obj == Py_None) {
        out.reset();
        return true;
    }
    ForallList list;
    if (!extract_forall_list(obj, list)) {
        prefix_argument_error("forall");
        return false;
    }
    out = std::move(list);
    return true;
}

PyObject* forall_list_into_py(const ForallList& list) {
    // Each entry becomes an (element, condition) tuple, with None for an absent condition, which
    // matches the pair form that forall_item reads.
    Ref result(PyList_New(static_cast<Py_ssize_t>(list.size())));
    if (!result) return nullptr;
    for (std::size_t k = 0; k < list.size(); ++k) {
        Ref element(expression_into_py(list[k].element.node()));
        if (!element) return nullptr;
        Ref condition(condition_option_into_py(list[k].condition));
        if (!condition) return nullptr;
        PyObject* pair = PyTuple_Pack(2, element.get(), condition.get());
        if (!pair) return nullptr;
        // PyList_SET_ITEM takes over the pair's reference; if a later entry fails, releasing
        // result frees the list, whose unfilled slots are still null.
        PyList_SET_ITEM(result.get(), static_cast<Py_ssize_t>(k), pair);
    }
    return result.release();
}

}  // namespace quenlith::py
