// The Python class CustomPenaltyTerm: a named penalty expression, optionally quantified by a forall
// list. Immutable; every getter hands out new objects.
#include "model/print/problem_layout.hpp"
#include "python/expression/index.hpp"
#include "python/expression/object.hpp"
#include "python/problem/conversions.hpp"
#include "python/problem/text_members.hpp"

namespace quenlith::py {
namespace {
using namespace quenlith::model;

const CustomPenaltyTerm& record(PyObject* self) { return value_of<CustomPenaltyTerm>(self); }

PyObject* custom_penalty_term_new(PyTypeObject*, PyObject* args, PyObject* kwargs) {
    PyObject* a[3];
    if (!parse_tuple_dict("CustomPenaltyTerm", {req("name"), req("expression"), kw_opt("forall")}, args, kwargs, a))
        return nullptr;
    std::string name;
    if (!convert_arg("name", [&] { return extract_string(a[0], name); })) return nullptr;
    Expression expression;
    if (!convert_arg("expression", [&] {
            auto r = extract_expression(a[1]);
            if (!r.ok()) return raise_error(r.error()), false;
            expression = std::move(r).value();
            return true;
        }))
        return nullptr;
    std::optional<ForallList> forall;
    if (!extract_forall_argument(a[2], forall)) return nullptr;
    auto t = new_custom_penalty_term(std::move(name), std::move(expression), forall ? std::move(*forall) : ForallList{});
    if (!t.ok()) return raise_error(t.error());
    return custom_penalty_term_into_py(std::move(t).value());
}

PyObject* get_name(PyObject* self, void*) { return new_str(record(self).name); }
PyObject* get_expression(PyObject* self, void*) { return expression_into_py(record(self).expression); }
PyObject* get_forall(PyObject* self, void*) { return forall_list_into_py(record(self).forall); }

PyObject* text(PyObject* self) { return text_into_py(custom_penalty_term_text(record(self))); }
PyObject* repr_latex(PyObject* self, PyObject*) { return text_into_py(custom_penalty_term_latex(record(self))); }

constexpr const char* kDoc = "TODO";

ClassDef make_custom_penalty_term() {
    ClassDef d;
    d.name = "CustomPenaltyTerm";
    d.doc = kDoc;
    d.text_signature = "(name, expression, *, forall)";
    set_value_layout<CustomPenaltyTerm>(d);
    d.slot(Py_tp_new, reinterpret_cast<void*>(QL_ENTRY(&custom_penalty_term_new)));
    d.slot(Py_tp_str, reinterpret_cast<void*>(QL_ENTRY(&text)));
    d.slot(Py_tp_repr, reinterpret_cast<void*>(QL_ENTRY(&text)));
    d.getter("name", QL_ENTRY(&get_name));
    d.getter("expression", QL_ENTRY(&get_expression));
    d.getter("forall", QL_ENTRY(&get_forall));
    d.method({"_repr_latex_", QL_ENTRY(&repr_latex), METH_NOARGS, kReprLatexSignature});
    return d;
}

}  // namespace

PyObject* custom_penalty_term_into_py(CustomPenaltyTerm t) {
    return wrap_value<CustomPenaltyTerm>(ClassId::CustomPenaltyTerm, std::move(t));
}

Result<CustomPenaltyTerm> extract_custom_penalty_term(PyObject* obj) {
    if (!is_instance(obj, ClassId::CustomPenaltyTerm)) return downcast_error(obj, "CustomPenaltyTerm");
    return record(obj);
}

QL_REGISTER_CLASS(CustomPenaltyTerm, make_custom_penalty_term);

}  // namespace quenlith::py
