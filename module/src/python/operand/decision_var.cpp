// The five decision-variable classes. They differ only in the kind they store, whether the user gives
// the bounds, and their texts, so one implementation serves them all, parameterised by kind.
#include <string>
#include <vector>

#include "model/expression/builders.hpp"
#include "model/expression/decision_var.hpp"
#include "model/expression/subscript.hpp"
#include "python/common/members.hpp"
#include "python/common/sequence.hpp"
#include "python/common/variable_index.hpp"
#include "python/runtime/list_of.hpp"
#include "python/operand/decision_var.hpp"

namespace quenlith::py {

using namespace quenlith::model;

namespace {

// Assumes self wraps a DecisionVar expression; the reference lives as long as the object's current
// root.
const DecisionVar& var_of(PyObject* self) { return expr_of(self).get<DecisionVar>(); }

// The per-kind texts used for the class name and for the generated docstring.
struct KindText {
    const char* class_name;
    const char* word;     // "integer", "semi-continuous", ...
    const char* article;  // "an" or "a"
};

// Maps each of the five kinds to its class name, word and article.
KindText kind_text(DecisionVarKind kind) {
    switch (kind) {
    case DecisionVarKind::Binary: return {"BinaryVar", "binary", "a"};
    case DecisionVarKind::Integer: return {"IntegerVar", "integer", "an"};
    case DecisionVarKind::Continuous: return {"ContinuousVar", "continuous", "a"};
    case DecisionVarKind::SemiInteger: return {"SemiIntegerVar", "semi-integer", "a"};
    case DecisionVarKind::SemiContinuous: return {"SemiContinuousVar", "semi-continuous", "a"};
    }
    // Reached only for a value outside the five enumerators, which then gets the binary texts.
    return {"BinaryVar", "binary", "a"};
}

// ---- construction ---------------------------------------------------------------------------------

// The shape argument: None gives a scalar; otherwise a sequence (not a str) of scalar expressions.
bool extract_shape(PyObject* obj, std::vector<Expression>& out) {
    // The shape is cleared first, and None or an absent argument leaves it empty, which means a
    // scalar.
    out.clear();
    if (!obj || obj == Py_None) return true;
    // Nothing here allocates from the length the sequence reports.
    Ref items;
    // The items are copied into a tuple snapshot, and a str is refused rather than read as
    // characters.
    if (!sequence_snapshot(obj, kRefuseStrAsVec, items)) return false;
    Py_ssize_t n = PyTuple_GET_SIZE(items.get());
    out.reserve(static_cast<std::size_t>(n));
    for (Py_ssize_t i = 0; i < n; ++i) {
        // The first entry that is not a scalar expression raises its own error; out keeps the
        // entries before it.
        auto e = extract_expression(PyTuple_GET_ITEM(items.get(), i));
        if (!e.ok()) {
            raise_error(e.error());
            return false;
        }
        out.push_back(std::move(e).value());
    }
    return true;
}

// Each bound alternative is handed back as an expression object, and the default case covers
// kBoundSubscript.
PyObject* bound_into_py(const DecisionVarBound& b) {
    switch (b.index()) {
    case kBoundExpression: return expression_into_py(std::get<kBoundExpression>(b));
    case kBoundPlaceholder: return expression_into_py(std::get<kBoundPlaceholder>(b).node());
    default: return expression_into_py(std::get<kBoundSubscript>(b).node());
    }
}

// One constructor per kind, chosen at compile time, so the bound handling below is compiled in
// only where it applies.
template <DecisionVarKind K>
PyObject* var_new(PyTypeObject*, PyObject* args, PyObject* kwargs) {
    // Only BinaryVar omits the bound arguments.
    constexpr bool kBounds = K != DecisionVarKind::Binary;
    const char* cls = kind_text(K).class_name;
    // Zero-initialised, so any optional argument left out stays null.
    PyObject* a[6] = {};
    // With bounds there are six parameters, and lower_bound and upper_bound are keyword-only but
    // required; BinaryVar has four.
    bool parsed = kBounds ? parse_tuple_dict(cls,
                                             {req("name"), kw_opt("shape"), kw_req("lower_bound"),
                                              kw_req("upper_bound"), kw_opt("latex"), kw_opt("description")},
                                             args, kwargs, a)
                          : parse_tuple_dict(cls, {req("name"), kw_opt("shape"), kw_opt("latex"), kw_opt("description")},
                                             args, kwargs, a);
    if (!parsed) return nullptr;
    // The later slots shift by two: latex is a[4] with bounds and a[2] for BinaryVar, and
    // description is a[5] or a[3].
    PyObject* latex_arg = kBounds ? a[4] : a[2];
    PyObject* description_arg = kBounds ? a[5] : a[3];

    std::string name;
    if (!convert_arg("name", [&] { return extract_string(a[0], name); })) return nullptr;
    std::vector<Expression> shape;
    if (!convert_arg("shape", [&] { return extract_shape(a[1], shape); })) return nullptr;
    // A BinaryVar keeps these defaults of zero and one, since it takes no bound arguments.
    DecisionVarBound lower = zero_bound(), upper = one_bound();
    if constexpr (kBounds) {
        // Bound errors go straight to raise_error rather than through convert_arg, and lower_bound
        // is checked before upper_bound.
        auto lb = extract_decision_var_bound(a[2], "lower_bound");
        if (!lb.ok()) return raise_error(lb.error());
        auto ub = extract_decision_var_bound(a[3], "upper_bound");
        if (!ub.ok()) return raise_error(ub.error());
        lower = std::move(lb).value();
        upper = std::move(ub).value();
    }
    OptText latex, description;
    if (!convert_arg("latex", [&] { return extract_optional_string(latex_arg, latex); })) return nullptr;
    if (!convert_arg("description", [&] { return extract_optional_string(description_arg, description); }))
        return nullptr;

    // new_decision_var applies the model's checks on name, shape and bounds; its error is raised
    // as is.
    auto v = new_decision_var(K, std::move(name), std::move(shape), std::move(lower), std::move(upper),
                              std::move(latex), std::move(description));
    if (!v.ok()) return raise_error(v.error());
    return decision_var_into_py(std::move(v).value());
}

// ---- getters --------------------------------------------------------------------------------------

PyObject* get_name(PyObject* self, void*) { return new_str(var_of(self).name); }
// The description comes through decision_var_description rather than from a stored field read
// here.
PyObject* get_description(PyObject* self, void*) { return new_str(decision_var_description(var_of(self))); }
PyObject* get_ndim(PyObject* self, void*) { return PyLong_FromUnsignedLongLong(var_of(self).ndim()); }

PyObject* get_shape(PyObject* self, void*) {
    // Held by this handle, the entries stay alive whatever the conversions below run (set_latex gives
    // the object a new root).
    const Expression root = expr_of(self);
    const auto& shape = root.get<DecisionVar>().shape;
    // Each shape entry becomes a new expression object in a tuple.
    return tuple_of(shape, expression_into_py);
}

PyObject* get_lower_bound(PyObject* self, void*) { return bound_into_py(var_of(self).lower_bound); }
PyObject* get_upper_bound(PyObject* self, void*) { return bound_into_py(var_of(self).upper_bound); }

// ---- subscripting ---------------------------------------------------------------------------------

// A slice's start, stop or step as the slicing builder reads it: None is absent, anything else must
// be a scalar expression.
Result<std::optional<Expression>> slice_bound(PyObject* v) { return extract_optional_expression(v); }

// With any slice among the items, the result is a dummy-indexed variable. Without one, the result
// is a Subscript of plain expressions.
PyObject* var_getitem(PyObject* self, PyObject* index) {
    std::vector<Item> items;
    if (!extract_item(index, items)) return nullptr;
    if (items_hold_slice(items)) {
        std::vector<DummyItem> dummy_items;
        dummy_items.reserve(items.size());
        for (auto& it : items) {
            // Expression items are moved into the dummy list unchanged.
            if (auto* e = std::get_if<Expression>(&it)) {
                dummy_items.emplace_back(std::in_place_type<Expression>, std::move(*e));
                continue;
            }
            // Every item that is not an expression is taken as a slice object, whose start, stop
            // and step fields are read directly.
            auto* s = reinterpret_cast<PySliceObject*>(std::get<Ref>(it).get());
            // Each slice bound is stored as a Result and nothing is raised here; a bad bound
            // reaches new_dummy_indexed_var as an error value.
            dummy_items.emplace_back(std::in_place_type<SliceBounds>,
                                     SliceBounds{slice_bound(s->start), slice_bound(s->stop), slice_bound(s->step)});
        }
        auto d = new_dummy_indexed_var(var_of(self), std::move(dummy_items));
        if (!d.ok()) return raise_error(d.error());
        return dummy_indexed_var_into_py(std::move(d).value());
    }
    // No slice was found, so every item holds an Expression.
    std::vector<Expression> subscripts;
    subscripts.reserve(items.size());
    for (auto& it : items) subscripts.push_back(std::move(std::get<Expression>(it)));
    // There are three steps in order: turn the variable into a subscriptable one, validate the
    // indices, then build the subscript. The first failing step is raised.
    auto var = decision_var_to_subscripted_variable(expr_of(self));
    if (!var.ok()) return raise_error(var.error());
    auto checked = validate_subscripts(std::move(subscripts));
    if (!checked.ok()) return raise_error(checked.error());
    auto s = new_subscript(std::move(var).value(), std::move(checked).value());
    if (!s.ok()) return raise_error(s.error());
    return subscript_into_py(std::move(s).value());
}

// ---- docstrings -----------------------------------------------------------------------------------

std::string make_doc(DecisionVarKind kind) {
    // The docstring is assembled from the kind's texts, and only BinaryVar leaves out the bound
    // sections, bound arguments and the Raises section.
    const KindText t = kind_text(kind);
    const std::string w = t.word;
    const std::string cls = t.class_name;
    // For example "an integer" for IntegerVar and "a semi-continuous" for SemiContinuousVar.
    const std::string a_w = std::string(t.article) + " " + w;
    const bool bounds = kind != DecisionVarKind::Binary;
    std::string d;
    d += "A class for creating " + a_w + " variable\n\n";
    d += "The " + cls + " class is used to create " + a_w + " variable.\n";
    if (bounds) {
        // Only SemiContinuousVar gets the sentence about either bound being set.
        d += kind == DecisionVarKind::SemiContinuous ? "Either the lower bound or the upper bound is set by the following object:\n"
                                                     : "The lower and upper bounds of the variable can be specified by:\n";
        d += "- an integer value\n"
             "- a float value\n"
             "- a scalar expression that does not contains any decision variable\n"
             "- a Placeholder object whose dimensionality is equal to that of this variable.\n"
             "- a subscripted variable whose dimensionality is equal to that of this variable.\n\n"
             "The index operator (`[]`) of a variable with `ndim >= 1` returns a `Subscript` object.\n";
    } else {
        d += "The index operator (`[]`) of a binary variable with `ndim >= 1` returns a `Subscript` object.\n";
    }
    d += "\nAttributes\n-----------\n";
    d += "- `name` (`str`): A name of the " + w + " variable.\n";
    d += "- `shape` (`tuple`): A tuple with the size of each dimension of the " + w +
         " variable. Empty if the variable is not multi-dimensional.\n";
    if (bounds) {
        d += "- `lower_bound`: The lower bound of the variable.\n"
             "- `upper_bound`: The upper bound of the variable.\n";
    }
    d += "- `description` (`str`): A description of the " + w + " variable.\n";
    d += "\nArgs\n-----\n";
    d += "- `name` (`str`): A name of the " + w + " variable.\n";
    d += "- `shape` (`list | tuple`): A sequence with the size of each dimension of the " + w +
         " variable. Defaults to an empty tuple (a scalar value).\n"
         "  - Each item in `shape` must be a valid expression evaluating to a non-negative scalar.\n";
    if (bounds) {
        d += "- `lower_bound`: The lower bound of the variable.\n"
             "- `upper_bound`: The upper bound of the variable.\n";
    }
    d += "- `latex` (`str`, optional): A LaTeX-name of the " + w +
         " variable to be represented in Jupyter notebook.\n"
         "  - It is set to `name` by default.\n";
    d += "- `description` (`str`, optional): A description of the " + w + " variable.\n";
    if (bounds) {
        d += "\nRaises\n-------\n";
        d += "`ModelingError`: Raises if a bound is a `Placeholder` or `Subscript` object whose `ndim` is neither "
             "`0` nor the same value as `ndim` of the " + w + " variable.\n";
    }
    // Example bound arguments; they are empty for BinaryVar, whose examples pass only a name and
    // shape.
    const std::string b01 = bounds ? ", lower_bound=-1, upper_bound=1" : "";
    const std::string b02 = bounds ? ", lower_bound=0, upper_bound=2" : "";
    d += "\nExamples\n---------\n";
    d += bounds ? "Create a scalar " + w + " variable whose domain is [-1, 1].\n\n"
                : "Create a scalar " + w + " variable.\n\n";
    // For IntegerVar this gives ql.IntegerVar("z", lower_bound=-1, upper_bound=1).
    d += "```python\n>>> import quenlith as ql\n>>> z = ql." + cls + "(\"z\"" + b01 + ")\n\n```\n\n";
    if (bounds) {
        d += "Create a 2-dimensional " + w + " variable...\n"
             "- whose name is \"x\",\n"
             "- whose domain is [0, 2],\n"
             "- where each dimension has length 2 (making this a 2x2 matrix).\n\n";
    } else {
        d += "Create a 2-dimensional " + w + " variable with the shape of (2, 2).\n\n";
    }
    d += "```python\n>>> import quenlith as ql\n>>> x = ql." + cls + "(\"x\", shape=[2, 2]" + b02 + ")\n\n```\n\n";
    d += "Create a 1-dimensional " + w + " variable with the index of 123.\n\n";
    // A shape of 124 makes 123 the last valid index, matching the example text.
    d += "```python\n>>> import quenlith as ql\n>>> x = ql." + cls + "(\"x\", shape=[124]" + b02 + ")\n>>> x[123]\n";
    // The expected repr line; the bound part is added only for kinds with bounds.
    d += cls + "(name='x', shape=[NumberLit(value=124)]";
    if (bounds) d += ", lower_bound=NumberLit(value=0), upper_bound=NumberLit(value=2)";
    d += ")[NumberLit(value=123)]\n\n```\n";
    return d;
}

template <DecisionVarKind K>
ClassDef make_var_class() {
    // Each instantiation keeps its own static string, so d.doc points at text that outlives the
    // ClassDef and is built once per kind.
    static const std::string doc = make_doc(K);
    ClassDef d;
    d.name = kind_text(K).class_name;
    d.doc = doc.c_str();
    d.text_signature = K == DecisionVarKind::Binary
                           ? "(name, *, shape=None, latex=None, description=None)"
                           : "(name, *, shape=None, lower_bound, upper_bound, latex=None, description=None)";
    // The decision_var option is passed to add_expression_members, which currently only sets the
    // value layout.
    add_expression_members(d, ExpressionMemberOptions{.decision_var = true});
    d.slot(Py_tp_new, reinterpret_cast<void*>(QL_ENTRY(&var_new<K>)));
    // Indexing x[...] goes to var_getitem for all five classes.
    d.slot(Py_mp_subscript, reinterpret_cast<void*>(QL_ENTRY(&var_getitem)));
    d.getter("name", QL_ENTRY(&get_name));
    d.getter("description", QL_ENTRY(&get_description));
    d.getter("ndim", QL_ENTRY(&get_ndim));
    d.getter("shape", QL_ENTRY(&get_shape));
    // The bound getters exist only on the four kinds that take bounds.
    if constexpr (K != DecisionVarKind::Binary) {
        d.getter("lower_bound", QL_ENTRY(&get_lower_bound));
        d.getter("upper_bound", QL_ENTRY(&get_upper_bound));
    }
    return d;
}

}  // namespace

// A bound is read as a plain expression first, then as a Placeholder, then as a Subscript. The
// argument name is not used in any message.
Result<DecisionVarBound> extract_decision_var_bound(PyObject* obj, const char*) {
    // Every reading's own failure is dropped: a bound that fits none of them gets the one message.
    auto e = extract_expression(obj);
    if (e.ok()) return expression_to_bound(std::move(e).value());
    // A pending Python exception from the expression reading is passed on as is instead of being
    // replaced by the bound message.
    if (is_pending_exception(e.error())) return std::move(e).error();
    if (is_instance(obj, ClassId::Placeholder)) {
        // The get_if check confirms the object's expression really holds a Placeholder before it
        // is boxed.
        if (expr_of(obj).get_if<Placeholder>()) {
            auto b = placeholder_to_bound(Box<Placeholder>(expr_of(obj)));
            if (b.ok()) return b;
        }
    } else if (is_instance(obj, ClassId::Subscript)) {
        if (auto* s = expr_of(obj).get_if<Subscript>()) {
            auto b = subscript_to_bound(*s);
            if (b.ok()) return b;
        }
    }
    // Any object that fits none of the readings gets this single ModelingError.
    return modeling_error("the input object is not used as the bound of a decision variable");
}

// All five classes share var_getitem and the getters and differ only in the template's kind.
QL_REGISTER_CLASS(BinaryVar, make_var_class<DecisionVarKind::Binary>);
QL_REGISTER_CLASS(IntegerVar, make_var_class<DecisionVarKind::Integer>);
QL_REGISTER_CLASS(ContinuousVar, make_var_class<DecisionVarKind::Continuous>);
QL_REGISTER_CLASS(SemiIntegerVar, make_var_class<DecisionVarKind::SemiInteger>);
QL_REGISTER_CLASS(SemiContinuousVar, make_var_class<DecisionVarKind::SemiContinuous>);

}  // namespace quenlith::py
