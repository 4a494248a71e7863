// The module functions extract_nodes and extract_variables: the nodes of requested classes, one object
// per occurrence, and the placeholders, elements, array lengths and decision variables, each once.
#include <bitset>
#include <string>
#include <vector>

#include "model/analysis/node_collector.hpp"
#include "model/analysis/variable_collector.hpp"
#include "python/analysis/target.hpp"
#include "python/common/conversions.hpp"
#include "python/runtime/list_of.hpp"

namespace quenlith::py {
namespace {

using namespace quenlith::model;

using ClassSet = std::bitset<static_cast<std::size_t>(ClassId::Count)>;

// Every class that a node can have.
constexpr ClassId kNodeClasses[] = {
    ClassId::NumberLit, ClassId::Placeholder, ClassId::Element, ClassId::Subscript, ClassId::ArrayLength,
    ClassId::BinaryVar, ClassId::IntegerVar, ClassId::ContinuousVar, ClassId::SemiIntegerVar,
    ClassId::SemiContinuousVar, ClassId::AbsOp, ClassId::CeilOp, ClassId::FloorOp, ClassId::Log2Op,
    ClassId::Log10Op, ClassId::LnOp, ClassId::AddOp, ClassId::MulOp, ClassId::ModOp, ClassId::MinOp,
    ClassId::MaxOp, ClassId::PowOp, ClassId::SumOp, ClassId::ProdOp, ClassId::AndOp, ClassId::OrOp,
    ClassId::XorOp, ClassId::EqualOp, ClassId::NotEqualOp, ClassId::LessThanOp, ClassId::LessThanEqualOp,
    ClassId::GreaterThanOp, ClassId::GreaterThanEqualOp,
};

// The node classes whose type object is the given type itself (no subclass test).
void add_matching_classes(PyObject* type, ClassSet& classes) {
    // Matches by exact type identity: a subclass of a node type selects nothing, and classes that
    // are not registered are skipped.
    for (ClassId id : kNodeClasses)
        if (class_is_registered(id) && reinterpret_cast<PyObject*>(get_type(id)) == type)
            classes.set(static_cast<std::size_t>(id));
}

// The second argument: one type, or a tuple of types (possibly empty).
bool extract_class_filter(PyObject* arg, ClassSet& classes) {
    // A single type adds the classes whose type object it is. A type that is no node class adds
    // nothing and is not an error, so the call then returns an empty list.
    if (PyType_Check(arg)) {
        add_matching_classes(arg, classes);
        return true;
    }
    // Every tuple item must be a type, and the first non-type fails the whole filter. An empty
    // tuple selects nothing.
    if (PyTuple_Check(arg)) {
        for (Py_ssize_t k = 0; k < PyTuple_GET_SIZE(arg); ++k) {
            PyObject* item = PyTuple_GET_ITEM(arg, k);
            if (!PyType_Check(item)) {
                PyErr_Format(PyExc_TypeError, "the type of obj (= %s) is unsupported", Py_TYPE(item)->tp_name);
                return false;
            }
            add_matching_classes(item, classes);
        }
        return true;
    }
    // Anything else, a list of types included, is rejected with a TypeError.
    PyErr_Format(PyExc_TypeError,
                 "2nd arg of extract_node() must be a type or tuple of types, but the given type is %s",
                 Py_TYPE(arg)->tp_name);
    return false;
}

// A collected node is either an expression or a condition, and each is wrapped as the Python
// object of its own kind.
PyObject* node_into_py(const CollectedNode& node) {
    if (const Expression* e = std::get_if<Expression>(&node)) return expression_into_py(*e);
    return condition_into_py(std::get<ConditionalExpr>(node));
}

PyObject* fn_extract_nodes(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    PyObject* arg[2];
    if (!parse_fastcall("extract_nodes", {req("obj"), req("class_or_tuple")}, args, nargs, kwnames, arg))
        return nullptr;
    // The filter is converted before the object is looked at.
    ClassSet classes;
    // convert_arg runs the filter check under the name class_or_tuple; a false return means a
    // Python exception is already set.
    if (!convert_arg("class_or_tuple", [&] { return extract_class_filter(arg[1], classes); })) return nullptr;
    AnalysisTarget target;
    if (!extract_analysis_target(arg[0], target)) return nullptr;
    NodeCollector collector;
    // Maps each visited node's key to its ClassId, through condition_class for conditions and
    // expression_class otherwise, and keeps the node only when that class was requested. classes
    // is captured by reference, so it must outlive the collection below.
    collector.filter = [&classes](NodeClassKey key) {
        ClassId id = key.condition ? condition_class(static_cast<ConditionalExpr::Variant>(key.variant), key.kind)
                                   : expression_class(static_cast<Expression::Variant>(key.variant), key.kind);
        return classes.test(static_cast<std::size_t>(id));
    };
    // An empty filter skips the walk and returns an empty list at once.
    if (classes.any()) collect_nodes_in_target(collector, target);
    // One Python object per collected occurrence, in the collector's order, so a node met twice
    // appears twice.
    return list_of(collector.result, node_into_py);
}

PyObject* fn_extract_variables(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    PyObject* arg[1];
    if (!parse_fastcall("extract_variables", {req("obj")}, args, nargs, kwnames, arg)) return nullptr;
    AnalysisTarget target;
    if (!extract_analysis_target(arg[0], target)) return nullptr;
    // The variable collector keeps each variable once, at its first visit, in the order the
    // docstring below describes.
    VariableCollector collector;
    collect_variables_in_target(collector, target);
    return list_of(collector.entries(), expression_into_py);
}

// The Args line for obj, shared by both docstrings because both functions take the same kind of
// object.
#define QL_OBJ_ARG_DOC                                                                                    \
    "- `obj`: An expression defined by Quenlith's module, or a `Problem`, `Constraint`, "                  \
    "`CustomPenaltyTerm`, or a list of forall object.\n"

PyMethodDef extract_nodes_def = function_def(
    "extract_nodes", QL_ENTRY(&fn_extract_nodes),
    "extract_nodes(obj, class_or_tuple)\n--\n\n"
    "Extract all nodes from the given object.\n"
    "\n"
    "Args\n"
    "-----\n" QL_OBJ_ARG_DOC
    "- `class_or_tuple`: A type or tuple of types of nodes to be extracted.\n"
    "\n"
    "Returns\n"
    "--------\n"
    "`list`: A list of nodes whose type is `type`.\n"
    "\n"
    "Examples\n"
    "---------\n"
    "Extract the placeholders of an expression.\n"
    "\n"
    "```python\n"
    ">>> import quenlith as ql\n"
    ">>> a = ql.Placeholder(\"a\")\n"
    ">>> b = ql.Placeholder(\"b\")\n"
    ">>> nodes = ql.extract_nodes(a + b, ql.Placeholder)\n"
    ">>> assert ql.is_same(nodes, [a, b])\n"
    "\n"
    "```\n"
    "\n"
    "Extract the binary variables and placeholders of an expression by passing a tuple of types.\n"
    "\n"
    "```python\n"
    ">>> import quenlith as ql\n"
    ">>> a = ql.Placeholder(\"a\")\n"
    ">>> x = ql.BinaryVar(\"x\")\n"
    ">>> nodes = ql.extract_nodes(a * x, (ql.BinaryVar, ql.Placeholder))\n"
    ">>> assert ql.is_same(nodes, [a, x])\n"
    "\n"
    "```\n");

PyMethodDef extract_variables_def = function_def(
    "extract_variables", QL_ENTRY(&fn_extract_variables),
    "extract_variables(obj)\n--\n\n"
    "Extract all variables from the given object without duplication.\n"
    "\n"
    "This function returns a list of variables present within the given object.\n"
    "The variables are stored in the list according to their visit order in a depth-first traversal of the "
    "tree.\n"
    "Even if the same variable appears more than twice in the expression tree, the variable is only stored in "
    "the list upon its first appearance.\n"
    "Consequently, the list returned by this function contains only the unique variables present in the "
    "expression.\n"
    "\n"
    "Args\n"
    "-----\n" QL_OBJ_ARG_DOC
    "\n"
    "Returns\n"
    "--------\n"
    "`list`: A list of variables, which are `Placeholder`, `Element`, `ArrayLength`, `BinaryVar`, "
    "`IntegerVar`, `ContinuousVar`, `SemiIntegerVar`, or `SemiContinuousVar`.\n"
    "\n"
    "Examples\n"
    "---------\n"
    "Extract the variables of a problem in the order of their first visit.\n"
    "\n"
    "```python\n"
    ">>> import quenlith as ql\n"
    ">>> n = ql.Placeholder(\"n\")\n"
    ">>> i = ql.Element(\"i\", belong_to=n)\n"
    ">>> x = ql.BinaryVar(\"x\", shape=[10])\n"
    ">>> y = ql.IntegerVar(\"y\", shape=[10], lower_bound=0, upper_bound=1)\n"
    ">>> z = ql.ContinuousVar(\"z\", shape=[10], lower_bound=0, upper_bound=1)\n"
    ">>> problem = ql.Problem(\"problem\")\n"
    ">>> problem += ql.sum(i, x[i])\n"
    ">>> problem += ql.Constraint(\"constraint\", y[i] == 1, forall=i)\n"
    ">>> problem += ql.CustomPenaltyTerm(\"penalty\", z[i], forall=i)\n"
    ">>> assert ql.is_same(ql.extract_variables(problem), [i, n, x, y, z])\n"
    "\n"
    "```\n");

#undef QL_OBJ_ARG_DOC

}  // namespace

// Each definition is registered under its Python name.
QL_REGISTER_FUNCTION(extract_nodes, &extract_nodes_def);
QL_REGISTER_FUNCTION(extract_variables, &extract_variables_def);

}  // namespace quenlith::py
