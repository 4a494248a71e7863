// The module function is_same: structural equality of two objects of one kind, or of two iterables of
// such objects compared item by item. LaTeX texts and descriptions never count (a subscript's LaTeX
// text excepted).
#include <optional>
#include <string>

#include "model/expression/equality.hpp"
#include "model/problem/problem_equality.hpp"
#include "python/common/conversions.hpp"
#include "python/problem/conversions.hpp"

namespace quenlith::py {
namespace {

using namespace quenlith::model;

enum class Outcome { Same, Different, NoCommonKind };

// Converts both objects with one kind's conversion (a borrowed pointer, or a Result holding a copy);
// none when either is not of the kind, else whether the kind's equality holds.
template <class Extract, class Equal>
std::optional<Outcome> compare_as(PyObject* src, PyObject* dst, Extract extract, Equal equal) {
    auto a = extract(src);
    auto b = extract(dst);
    if (!a || !b) return std::nullopt;
    return equal(*a, *b) ? Outcome::Same : Outcome::Different;
}

template <class T>
const T* record_of(PyObject* obj) {
    if (!is_expression_object(obj)) return nullptr;
    return expr_of(obj).get_if<T>();
}

const ConditionalExpr* condition_of(PyObject* obj) { return is_condition_object(obj) ? &cond_of(obj) : nullptr; }

const Range* range_of(PyObject* obj) { return is_instance(obj, ClassId::Range) ? &value_of<Range>(obj) : nullptr; }

constexpr DecisionVarKind kDecisionVarKinds[] = {DecisionVarKind::Binary, DecisionVarKind::Integer,
                                                 DecisionVarKind::Continuous, DecisionVarKind::SemiInteger,
                                                 DecisionVarKind::SemiContinuous};

// The kinds in their fixed order: the first that converts both objects decides. Scalar operands meet as
// expressions before their own classes, so two scalar operands of different classes compare (unequal)
// rather than fail; operands with dimensions meet again in their own class's row, a decision variable
// only with one of its own class.
Outcome compare_same_kind(PyObject* src, PyObject* dst) {
    // The conversions of the first three kinds build an error for an object of another class: the
    // class is checked first, so that comparing expressions does not pay for three error messages.
    auto both = [&](ClassId id) { return is_instance(src, id) && is_instance(dst, id); };
    std::optional<Outcome> r;
    if ((both(ClassId::Problem) && (r = compare_as(src, dst, extract_problem, eq_problem))) ||
        (both(ClassId::Constraint) && (r = compare_as(src, dst, extract_constraint, eq_constraint))) ||
        (both(ClassId::CustomPenaltyTerm) &&
         (r = compare_as(src, dst, extract_custom_penalty_term, eq_custom_penalty_term))) ||
        (r = compare_as(src, dst, extract_expression, eq_expression)) ||
        (r = compare_as(src, dst, condition_of, eq_condition)) ||
        (r = compare_as(src, dst, record_of<Placeholder>, eq_placeholder)) ||
        (r = compare_as(src, dst, record_of<Element>, eq_element)) ||
        (r = compare_as(src, dst, range_of, eq_range)))
        return *r;
    for (DecisionVarKind kind : kDecisionVarKinds) {
        auto of_kind = [kind](PyObject* obj) -> const DecisionVar* {
            const DecisionVar* d = record_of<DecisionVar>(obj);
            return d && d->kind == kind ? d : nullptr;
        };
        if ((r = compare_as(src, dst, of_kind, eq_decision_var))) return *r;
    }
    if ((r = compare_as(src, dst, record_of<Subscript>, eq_subscript))) return *r;
    return Outcome::NoCommonKind;
}

PyObject* type_error(const std::string& text) {
    set_error(PyExc_TypeError, text);
    return nullptr;
}

const char* type_name(PyObject* obj) { return Py_TYPE(obj)->tp_name; }

// The next item of an iterator: the item; or none, at the end or after a failure, whose exception is
// then held here until it is raised or dropped.
struct Next {
    Ref item;
    bool failed = false;
    PyObject *type = nullptr, *value = nullptr, *tb = nullptr;

    explicit Next(PyObject* it) : item(PyIter_Next(it)) {
        if (!item && PyErr_Occurred()) {
            failed = true;
            PyErr_Fetch(&type, &value, &tb);
        }
    }
    ~Next() {
        Py_XDECREF(type);
        Py_XDECREF(value);
        Py_XDECREF(tb);
    }
    Next(const Next&) = delete;
    Next& operator=(const Next&) = delete;
    bool exhausted() const { return !item && !failed; }
    bool fatal() const {
        return failed && (PyErr_GivenExceptionMatches(type, PyExc_MemoryError) ||
                          !PyErr_GivenExceptionMatches(type, PyExc_Exception));
    }
    PyObject* raise() {
        PyErr_Restore(type, value, tb);
        type = value = tb = nullptr;
        return nullptr;
    }
};

PyObject* compare_iterables(PyObject* src_it, PyObject* dst_it) {
    for (Py_ssize_t i = 0;; ++i) {
        Next a(src_it);
        Next b(dst_it);
        // An interrupt or memory exhaustion is never hidden behind a length message.
        if (a.fatal()) return a.raise();
        if (b.fatal()) return b.raise();
        if (a.exhausted() && b.exhausted()) Py_RETURN_TRUE;
        if (a.exhausted()) return type_error("Iterables were not of the same size, dst is longer");
        if (b.exhausted()) return type_error("Iterables were not of the same size, src is longer");
        if (a.failed) return a.raise();
        if (b.failed) return b.raise();
        switch (compare_same_kind(a.item.get(), b.item.get())) {
        case Outcome::Same: break;
        case Outcome::Different: Py_RETURN_FALSE;
        case Outcome::NoCommonKind:
            return type_error("type at position " + std::to_string(i) + " of src, dst iterables (src[" +
                              std::to_string(i) + "] = " + type_name(a.item.get()) +
                              ",  dst[i] = " + type_name(b.item.get()) + ") differ or are unsupported");
        }
    }
}

// An iterator over the object, or null when it has none (that failure is dropped unless it is fatal).
Ref iterator_of(PyObject* obj, bool& fatal) {
    Ref it(PyObject_GetIter(obj));
    if (!it) {
        fatal = pending_is_fatal();
        if (!fatal) PyErr_Clear();
    }
    return it;
}

PyObject* fn_is_same(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    PyObject* arg[2];
    if (!parse_fastcall("is_same", {req("src"), req("dst")}, args, nargs, kwnames, arg)) return nullptr;
    PyObject* src = arg[0];
    PyObject* dst = arg[1];
    switch (compare_same_kind(src, dst)) {
    case Outcome::Same: Py_RETURN_TRUE;
    case Outcome::Different: Py_RETURN_FALSE;
    case Outcome::NoCommonKind: break;
    }
    bool fatal = false;
    Ref src_it = iterator_of(src, fatal);
    if (fatal) return nullptr;
    Ref dst_it = iterator_of(dst, fatal);
    if (fatal) return nullptr;
    if (src_it && dst_it) return compare_iterables(src_it.get(), dst_it.get());
    int same_type = PyObject_RichCompareBool(reinterpret_cast<PyObject*>(Py_TYPE(src)),
                                             reinterpret_cast<PyObject*>(Py_TYPE(dst)), Py_EQ);
    if (same_type < 0) return nullptr;
    if (!same_type)
        return type_error(std::string("the type of src (= ") + type_name(src) +
                          ") is different from the type of dst (= " + type_name(dst) + ")");
    return type_error(std::string("Type of src (=") + type_name(src) + ") and/or dst (=" + type_name(dst) +
                      ") not supported");
}

PyMethodDef is_same_def = function_def(
    "is_same", QL_ENTRY(&fn_is_same),
    "is_same(src, dst)\n--\n\n"
    "Return `true` if `src` and `dst` are the same object defined by Quenlith.\n"
    "\n"
    "The comparison is structural: LaTeX texts and descriptions are not compared, except the LaTeX text of a\n"
    "subscripted variable. Two iterables are compared item by item.\n"
    "\n"
    "Args\n"
    "-----\n"
    "- `src`: An object defined by Quenlith, or an iterable of them.\n"
    "- `dst`: An object defined by Quenlith, or an iterable of them.\n"
    "\n"
    "Returns\n"
    "--------\n"
    "`bool`: True if `src` and `dst` are the same.\n"
    "\n"
    "Examples\n"
    "---------\n"
    "```python\n"
    ">>> import quenlith as ql\n"
    ">>> x = ql.BinaryVar(\"x\")\n"
    ">>> assert ql.is_same(x + 1, x + 1)\n"
    ">>> assert not ql.is_same(x + 1, x + 2)\n"
    "\n"
    "```\n"
    "\n"
    "Raises\n"
    "-------\n"
    "`TypeError`: Raises if\n"
    "- `src` and `dst` are not of one kind of object and are not both iterable, or\n"
    "- `src` and `dst` are iterables of different lengths, or hold items at one position that are not of one "
    "kind.\n");

}  // namespace

QL_REGISTER_FUNCTION(is_same, &is_same_def);

}  // namespace quenlith::py
