#pragma once
// What Constraint and CustomPenaltyTerm share: named, quantified by a forall list, immutable, with one
// text for str() and repr() and a LaTeX row.
#include <optional>
#include <string>

#include "model/problem/forall.hpp"
#include "python/common/index_argument.hpp"
#include "python/problem/text_members.hpp"
#include "python/runtime/args.hpp"
#include "python/runtime/errors.hpp"
#include "python/runtime/registry.hpp"

namespace quenlith::py {

// The constructor's arguments, "(name, expression, *, forall)", converted in this order: `name` (a
// str), `expression` (by the class's own conversion), `forall` (absent or None: an empty list). The
// first failure is raised with the argument's name.
template <class T, class Extract>
bool parse_quantified_args(const char* cls, PyObject* args, PyObject* kwargs, Extract extract, std::string& name,
                           T& expression, model::ForallList& forall) {
    PyObject* a[3];
    if (!parse_tuple_dict(cls, {req("name"), req("expression"), kw_opt("forall")}, args, kwargs, a)) return false;
    if (!convert_arg("name", [&] { return extract_string(a[0], name); })) return false;
    if (!convert_arg("expression", [&] {
            auto r = extract(a[1]);
            if (!r.ok()) return raise_error(r.error()), false;
            expression = std::move(r).value();
            return true;
        }))
        return false;
    std::optional<model::ForallList> list;
    if (!extract_forall_argument(a[2], list)) return false;
    if (list) forall = std::move(*list);
    return true;
}

namespace detail {
template <class Record>
PyObject* get_name(PyObject* self, void*) { return new_str(value_of<Record>(self).name); }
template <class Record>
PyObject* get_forall(PyObject* self, void*) { return forall_list_into_py(value_of<Record>(self).forall); }
template <class Record, model::Result<std::string> (*Text)(const Record&)>
PyObject* text(PyObject* self) { return text_into_py(Text(value_of<Record>(self))); }
template <class Record, model::Result<std::string> (*Latex)(const Record&)>
PyObject* latex(PyObject* self, PyObject*) { return text_into_py(Latex(value_of<Record>(self))); }
}  // namespace detail

// The class frame: instances own a Record; the constructor, str() and repr() (Text), _repr_latex_
// (Latex) and the `name` and `forall` getters. The class adds its other getters.
template <class Record, model::Result<std::string> (*Text)(const Record&),
          model::Result<std::string> (*Latex)(const Record&)>
ClassDef quantified_class_def(const char* name, const char* doc, newfunc constructor) {
    ClassDef d;
    d.name = name;
    d.doc = doc;
    d.text_signature = "(name, expression, *, forall)";
    set_value_layout<Record>(d);
    d.slot(Py_tp_new, reinterpret_cast<void*>(constructor));
    d.slot(Py_tp_str, reinterpret_cast<void*>(QL_ENTRY(&detail::text<Record, Text>)));
    d.slot(Py_tp_repr, reinterpret_cast<void*>(QL_ENTRY(&detail::text<Record, Text>)));
    d.getter("name", QL_ENTRY(&detail::get_name<Record>));
    d.getter("forall", QL_ENTRY(&detail::get_forall<Record>));
    d.method({"_repr_latex_", QL_ENTRY(&detail::latex<Record, Latex>), METH_NOARGS, kReprLatexSignature});
    return d;
}

}  // namespace quenlith::py
