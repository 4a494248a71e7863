// The Python class Subscript: an indexed symbol such as c[i] or A[i, j]. It has no constructor; its
// objects come from subscripting, getters and conversions.
#include "model/expression/array_length.hpp"
#include "model/expression/subscript.hpp"
#include "python/common/members.hpp"
#include "python/operand/operand.hpp"

namespace quenlith::py {
namespace {
using namespace quenlith::model;

// The reference points into the node that self holds at the moment of the call. Getters that
// allocate before they finish copy the root into a local handle first, as get_subscripts and
// get_shape do, instead of calling this.
const Subscript& record(PyObject* self) { return expr_of(self).get<Subscript>(); }

// The variable is one of four alternatives, and each branch hands that alternative's node to
// expression_into_py. The default branch reads the subscripted-subscript alternative, so any index
// other than the first three is taken as that one.
PyObject* get_variable(PyObject* self, void*) {
    const SubscriptedVariable& v = record(self).variable;
    switch (v.index()) {
    case kSubscriptedPlaceholder: return expression_into_py(std::get<kSubscriptedPlaceholder>(v).node());
    case kSubscriptedElement: return expression_into_py(std::get<kSubscriptedElement>(v).node());
    case kSubscriptedDecisionVar: return expression_into_py(std::get<kSubscriptedDecisionVar>(v).node());
    default: return expression_into_py(std::get<kSubscriptedSubscript>(v).node());
    }
}

// Returns a new list with one Python object per index expression, in the order they are stored.
PyObject* get_subscripts(PyObject* self, void*) {
    const Expression root = expr_of(self);  // kept alive whatever the allocations below run
    return expressions_into_py_list(root.get<Subscript>().subscripts);
}
PyObject* get_ndim(PyObject* self, void*) { return PyLong_FromUnsignedLongLong(record(self).ndim); }

// Adapts subscript_len_at to the signature that array_lengths_tuple and add_len_at_method expect.
// A failure comes back inside the Result instead of being raised here.
Result<ArrayLength> len_at_of(const Expression& e, std::uint64_t axis) {
    return subscript_len_at(e.get<Subscript>(), axis);
}

PyObject* get_shape(PyObject* self, void*) {
    const Expression root = expr_of(self);  // kept alive whatever the allocations below run
    const Subscript& s = root.get<Subscript>();
    // Every variable kind except a decision variable builds its tuple axis by axis through
    // len_at_of.
    if (s.variable.index() != kSubscriptedDecisionVar) return array_lengths_tuple(s.ndim, &len_at_of, root);
    // A subscripted decision variable: the expressions given at its creation for the axes left.
    const DecisionVar& v = *std::get<kSubscriptedDecisionVar>(s.variable);
    // The subscripts use up the leading axes of the variable's shape, so the axes that remain
    // start at index first. For example, a shape (N, M, K) with subscripts [i] gives first = 1,
    // requires ndim = 2 and yields (M, K).
    std::size_t first = s.subscripts.size();
    // The first test runs before the subtraction so that the unsigned difference cannot wrap
    // around when there are more subscripts than axes.
    if (first > v.shape.size() || v.shape.size() - first != s.ndim)
        return raise_internal("a subscript's dimensions disagree with its variable's shape");
    // Ref owns the tuple until release, so an early return after a failed conversion drops the
    // partly filled tuple.
    Ref tuple(PyTuple_New(static_cast<Py_ssize_t>(s.ndim)));
    if (!tuple) return nullptr;
    for (std::size_t k = 0; k < s.ndim; ++k) {
        PyObject* o = expression_into_py(v.shape[first + k]);
        if (!o) return nullptr;
        // PyTuple_SET_ITEM steals the reference to o, so o needs no decref afterwards.
        PyTuple_SET_ITEM(tuple.get(), static_cast<Py_ssize_t>(k), o);
    }
    return tuple.release();
}


// Subscripting again turns this node back into a subscripted variable and passes the new index to
// subscript_variable, which builds the result.
PyObject* getitem(PyObject* self, PyObject* index) {
    return subscript_variable(subscript_to_subscripted_variable(record(self)), index);
}

constexpr const char* kDoc =
    "A class for representing a subscripted variable\n"
    "\n"
    "The Subscript class is used to represent a variable with subscriptions.\n"
    "\n"
    "Attributes\n"
    "-----------\n"
    "- `variable`: A variable that has subscripts.\n"
    "- `subscripts` (`list`): A list of subscripts.\n"
    "- `ndim` (`int`): The number of dimensions of the subscripted variable.\n"
    "\n"
    "Note\n"
    "-----\n"
    "The Subscript class does not have a constructor.";

ClassDef make_subscript() {
    ClassDef d;
    d.name = "Subscript";
    d.doc = kDoc;
    add_expression_members(d);
    d.slot(Py_mp_subscript, reinterpret_cast<void*>(QL_ENTRY(&getitem)));
    d.getter("variable", QL_ENTRY(&get_variable));
    d.getter("subscripts", QL_ENTRY(&get_subscripts));
    d.getter("ndim", QL_ENTRY(&get_ndim));
    d.getter("shape", QL_ENTRY(&get_shape));
    // Registers a method backed by len_at_of, the same function the shape getter uses for every
    // variable kind except a decision variable.
    add_len_at_method<&len_at_of>(d);
    return d;
}

}  // namespace
QL_REGISTER_CLASS(Subscript, make_subscript);
}  // namespace quenlith::py
