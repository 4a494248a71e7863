// The Python class Element: an index that runs over a set (a range or the entries of an array).
#include "model/expression/array_length.hpp"
#include "model/expression/element_set.hpp"
#include "model/expression/subscript.hpp"
#include "python/common/members.hpp"
#include "python/operand/operand.hpp"

namespace quenlith::py {
namespace {
using namespace quenlith::model;

// Returns a reference into the Element node held by self; it is valid only while that node is
// alive.
const Element& record(PyObject* self) { return expr_of(self).get<Element>(); }

// The set argument, tried in a fixed order: an integer, a (start, end) tuple, any scalar expression,
// then an array placeholder, element or subscript. The first form that applies decides, its range
// error included; nothing applying is a TypeError.
Result<BelongTo> extract_belong_to(PyObject* obj) {
    // The nb_index test also admits integer-like objects that define __index__. For example,
    // belong_to=10 becomes range(0, 10). No sign check is made here, so -3 becomes range(0, -3).
    if (PyLong_Check(obj) || (Py_TYPE(obj)->tp_as_number && Py_TYPE(obj)->tp_as_number->nb_index)) {
        int overflow = 0;
        long long n = PyLong_AsLongLongAndOverflow(obj, &overflow);
        // On overflow, for example 2**70, n is -1 and no error is set, so the object falls through
        // to the tuple and expression forms.
        if (!(n == -1 && PyErr_Occurred()) && overflow == 0) return new_range(integer_lit(0), integer_lit(n));
        // An error raised during the conversion is cleared when drop_pending_error allows it,
        // letting the later forms try the object; otherwise it propagates unchanged.
        if (PyErr_Occurred() && !drop_pending_error()) return pending_exception();
    }
    // Only a 2-tuple is read as (start, end). If either part is refused by a modelling error
    // rather than a Python exception, the whole tuple falls through to the later forms, and end is
    // never converted when start fails.
    if (PyTuple_Check(obj) && PyTuple_GET_SIZE(obj) == 2) {
        auto start = extract_expression(PyTuple_GET_ITEM(obj, 0));
        if (!start.ok() && is_pending_exception(start.error())) return std::move(start).error();
        if (start.ok()) {
            auto end = extract_expression(PyTuple_GET_ITEM(obj, 1));
            if (end.ok()) return new_range(std::move(start).value(), std::move(end).value());
            if (is_pending_exception(end.error())) return std::move(end).error();
        }
    }
    // A pending Python exception from any attempt stops the search at once; only modelling
    // refusals let a later form run.
    auto e = extract_expression(obj);
    if (e.ok()) return expression_to_belong_to(std::move(e).value());
    if (is_pending_exception(e.error())) return std::move(e).error();
    // These converters receive the object's own expression and decide whether its dimension count
    // allows it to be a set.
    if (is_instance(obj, ClassId::Placeholder)) return placeholder_to_belong_to(Box<Placeholder>(expr_of(obj)));
    if (is_instance(obj, ClassId::Element)) return element_to_belong_to(Box<Element>(expr_of(obj)));
    if (is_instance(obj, ClassId::Subscript)) return subscript_to_belong_to(expr_of(obj).get<Subscript>());
    return type_error("failed to convert into a set");
}

PyObject* element_new(PyTypeObject*, PyObject* args, PyObject* kwargs) {
    PyObject* a[4];
    // The argument specification must match text_signature in make_element: name and belong_to may
    // be positional, while latex and description are keyword-only.
    if (!parse_tuple_dict("Element", {req("name"), req("belong_to"), kw_opt("latex"), kw_opt("description")}, args,
                          kwargs, a))
        return nullptr;
    std::string name;
    OptText latex, description;
    // The three texts are converted before belong_to, so a bad latex is reported before a bad set,
    // and any user code run by the set's conversion runs last.
    if (!convert_arg("name", [&] { return extract_string(a[0], name); })) return nullptr;
    if (!convert_arg("latex", [&] { return extract_optional_string(a[2], latex); })) return nullptr;
    if (!convert_arg("description", [&] { return extract_optional_string(a[3], description); })) return nullptr;
    auto set = extract_belong_to(a[1]);
    // The set's error goes through raise_error directly, so unlike the convert_arg failures it
    // carries no argument name.
    if (!set.ok()) return raise_error(set.error());
    // The stored value is an Expression, which is what expr_of and record read back.
    return wrap_value<Expression>(ClassId::Element,
                                  Expression::make(new_element(std::move(name), std::move(set).value(),
                                                               std::move(description), std::move(latex))));
}

PyObject* get_name(PyObject* self, void*) { return new_str(record(self).name); }
PyObject* get_ndim(PyObject* self, void*) { return PyLong_FromUnsignedLongLong(record(self).ndim); }
PyObject* get_description(PyObject* self, void*) { return new_optional_str(record(self).description); }

// Dispatches on the variant's active index. A range is returned as a Range object, and each other
// kind is returned as its expression node.
PyObject* get_belong_to(PyObject* self, void*) {
    const BelongTo& b = record(self).belong_to;
    switch (b.index()) {
    case kBelongToRange: return wrap_value<Range>(ClassId::Range, std::get<kBelongToRange>(b));
    case kBelongToPlaceholder: return expression_into_py(std::get<kBelongToPlaceholder>(b).node());
    case kBelongToElement: return expression_into_py(std::get<kBelongToElement>(b).node());
    // Any index not named above is treated as the subscript alternative.
    default: return expression_into_py(std::get<kBelongToSubscript>(b).node());
    }
}

// Adapts element_len_at to the LenAtFn shape used by add_len_at_method and array_lengths_tuple; e
// must hold an Element.
Result<ArrayLength> len_at_of(const Expression& e, std::uint64_t axis) {
    return element_len_at(Box<Element>(e), axis);
}

PyObject* get_shape(PyObject* self, void*) {
    // expr_of(self) is passed by value, so the node stays alive while the ArrayLength objects are
    // allocated.
    return array_lengths_tuple(record(self).ndim, &len_at_of, expr_of(self));
}


PyObject* getitem(PyObject* self, PyObject* index) {
    // A scalar element is refused by element_to_subscripted_variable and raised as TypeError. For
    // example, with a of ndim 2, e has ndim 1, so e[123] passes the count check and yields a
    // Subscript.
    return subscript_variable(element_to_subscripted_variable(expr_of(self)), index);
}

constexpr const char* kDoc =
    "A class for creating an element\n"
    "\n"
    "The `Element` class is used to create an element.\n"
    "An element is used in the following cases:\n"
    "\n"
    "- an index of summation (`SumOp`)\n"
    "- an index of product (`ProdOp`)\n"
    "- a bound variable of the universal quantifier (`Forall`)\n"
    "\n"
    "An element belongs to a set. The set is either:\n"
    "\n"
    "- a half-open range, where the lower bound is included and the upper bound is excluded, or\n"
    "- a `Placeholder`, `Element` or `Subscript` object with `ndim >= 1`.\n"
    "\n"
    "Ranges are generally given as tuples `(start, end)`. A single number or a scalar object given as "
    "the set is taken as the `end` of a range starting from zero.\n"
    "\n"
    "The index operator (`[]`) of an element with `ndim >= 1` returns a `Subscript` object.\n"
    "\n"
    "Attributes\n"
    "-----------\n"
    "- `name` (`str`): A name of the element.\n"
    "- `ndim` (`int`): The number of dimensions of the element. "
    "The value is one less than the value of `belong_to.ndim`.\n"
    "- `description` (`str`, optional): A description of the element.\n"
    "- `belong_to` (`Range | Placeholder | Element | Subscript`): A set the element belongs to.\n"
    "\n"
    "Args\n"
    "-----\n"
    "- `name` (`str`): A name of the element.\n"
    "- `belong_to` (`tuple | int | float | Placeholder | Element | Subscript | ArrayLength`): "
    "A set the element belongs to.\n"
    "- `latex` (`str`, optional): A string used to represent the element in LaTeX. "
    "It is set to `name` by default.\n"
    "- `description` (`str`, optional): A description of the element.\n"
    "\n"
    "Examples\n"
    "---------\n"
    "Create an element that belongs to the half-open range `[0, 10)`.\n"
    "\n"
    "```python\n"
    ">>> import quenlith as ql\n"
    ">>> i = ql.Element(\"i\", belong_to=(0,10))\n"
    "\n"
    "```\n"
    "\n"
    "A single number is taken as the `end` of a range starting from zero.\n"
    "\n"
    "```python\n"
    ">>> import quenlith as ql\n"
    ">>> i = ql.Element(\"i\", belong_to=10)\n"
    ">>> assert ql.is_same(i, ql.Element(\"i\", belong_to=(0,10)))\n"
    "\n"
    "```\n"
    "\n"
    "A scalar placeholder is taken as the `end` of a range starting from zero as well.\n"
    "\n"
    "```python\n"
    ">>> import quenlith as ql\n"
    ">>> N = ql.Placeholder(\"N\")\n"
    ">>> i = ql.Element(\"i\", belong_to=N)\n"
    ">>> assert ql.is_same(i, ql.Element(\"i\", belong_to=(0,N)))\n"
    "\n"
    "```\n"
    "\n"
    "Create an element that belongs to a 1-dimensional placeholder.\n"
    "\n"
    "```python\n"
    ">>> import quenlith as ql\n"
    ">>> E = ql.Placeholder(\"E\", ndim=1)\n"
    ">>> e = ql.Element(\"e\", belong_to=E)\n"
    "\n"
    "```\n"
    "\n"
    "Create an element that belongs to a 2-dimensional placeholder and subscript it.\n"
    "\n"
    "```python\n"
    ">>> import quenlith as ql\n"
    ">>> a = ql.Placeholder(\"a\", ndim=2)\n"
    ">>> e = ql.Element(\"e\", belong_to=a)\n"
    ">>> e[123]\n"
    "Element(name='e', belong_to=Placeholder(name='a', ndim=2))[NumberLit(value=123)]\n"
    "\n"
    "```\n";

// add_expression_members supplies the members shared by the expression classes. The slots, getters
// and len_at that follow are specific to Element.
ClassDef make_element() {
    ClassDef d;
    d.name = "Element";
    d.doc = kDoc;
    d.text_signature = "(name, belong_to, *, latex=None, description=None)";
    add_expression_members(d);
    d.slot(Py_tp_new, reinterpret_cast<void*>(QL_ENTRY(&element_new)));
    // Py_mp_subscript makes the [] operator call getitem.
    d.slot(Py_mp_subscript, reinterpret_cast<void*>(QL_ENTRY(&getitem)));
    d.getter("name", QL_ENTRY(&get_name));
    d.getter("ndim", QL_ENTRY(&get_ndim));
    d.getter("belong_to", QL_ENTRY(&get_belong_to));
    d.getter("description", QL_ENTRY(&get_description));
    d.getter("shape", QL_ENTRY(&get_shape));
    add_len_at_method<&len_at_of>(d);
    return d;
}

}  // namespace
QL_REGISTER_CLASS(Element, make_element);
}  // namespace quenlith::py
