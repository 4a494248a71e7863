// The module function replace: rewrites an expression, or every expression of a problem, by a user's
// callable that sees each node as a new Python object.
#include "model/problem/problem_replace.hpp"
#include "python/common/conversions.hpp"
#include "python/problem/conversions.hpp"
#include "python/problem/text_members.hpp"

namespace quenlith::py {
namespace {

using namespace quenlith::model;

// The callable as the model's walk sees it. An exception it raises is kept here and reported to the walk
// as a Host error: the walk ignores it where the rules say so (inner nodes and conditions) unless it is
// an interrupt or memory exhaustion, and ends the call with it elsewhere, when it is raised again.
class PyReplacer final : public Replacer {
public:
    explicit PyReplacer(PyObject* fn) : fn_(fn) {}
    ~PyReplacer() override { drop(); }
    PyReplacer(const PyReplacer&) = delete;
    PyReplacer& operator=(const PyReplacer&) = delete;

    Result<Expression> node(const Expression& e) override {
        return call(expression_into_py(e), [](PyObject* r) { return extract_expression(r); });
    }
    Result<ConditionalExpr> condition(const ConditionalExpr& c) override {
        return call(condition_into_py(c), [](PyObject* r) { return extract_conditional_expr(r); });
    }
    Result<Placeholder> placeholder(const Placeholder& p) override {
        return call(placeholder_into_py(p),
                    [](PyObject* r) { return record_of<Placeholder>(r, ClassId::Placeholder, "Placeholder"); });
    }
    Result<Element> element(const Element& e) override {
        return call(element_into_py(e),
                    [](PyObject* r) { return record_of<Element>(r, ClassId::Element, "Element"); });
    }
    Result<DecisionVar> decision_var(const DecisionVar& v) override {
        return call(decision_var_into_py(v), [](PyObject* r) { return extract_decision_var(r); });
    }
    Result<Subscript> subscript(const Subscript& s) override {
        return call(subscript_into_py(s),
                    [](PyObject* r) { return record_of<Subscript>(r, ClassId::Subscript, "Subscript"); });
    }
    bool must_propagate(const Error& e) override { return e.kind == ErrorKind::Host && fatal_; }

    // Raises the kept exception when the walk ended with it, else the walk's own error.
    PyObject* raise(const Error& e) {
        if (e.kind != ErrorKind::Host || !type_) return raise_error(e);
        PyErr_Restore(type_, value_, tb_);
        type_ = value_ = tb_ = nullptr;
        return nullptr;
    }

private:
    // A copy of the record held by an object of the class (any dimensions), else the downcast TypeError.
    template <class T>
    static Result<T> record_of(PyObject* obj, ClassId id, const char* name) {
        if (is_instance(obj, id))
            if (const T* r = expr_of(obj).get_if<T>()) return *r;
        return downcast_error(obj, name);
    }

    template <class Convert>
    auto call(PyObject* arg, Convert convert) -> decltype(convert(nullptr)) {
        Ref argument(arg);
        if (!argument) return keep();
        Ref result(PyObject_CallOneArg(fn_, argument.get()));
        if (!result) return keep();
        return convert(result.get());
    }

    Error keep() {
        drop();
        fatal_ = pending_is_fatal();
        PyErr_Fetch(&type_, &value_, &tb_);
        return Error{ErrorKind::Host, "an exception raised by the replacer"};
    }
    void drop() {
        Py_CLEAR(type_);
        Py_CLEAR(value_);
        Py_CLEAR(tb_);
    }

    PyObject* fn_;
    PyObject* type_ = nullptr;
    PyObject* value_ = nullptr;
    PyObject* tb_ = nullptr;
    bool fatal_ = false;
};

PyObject* fn_replace(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    PyObject* arg[2];
    if (!parse_fastcall("replace", {req("target"), req("replacer")}, args, nargs, kwnames, arg)) return nullptr;
    if (!PyCallable_Check(arg[1])) {
        PyErr_SetString(PyExc_TypeError, "argument 'replacer': replacer must be callable");
        return nullptr;
    }
    // The callable may hold the only other reference to the target: keep both for the whole walk.
    Ref target_ref = Ref::borrow(arg[0]);
    Ref replacer_ref = Ref::borrow(arg[1]);
    PyReplacer replacer(arg[1]);
    if (auto e = extract_expression(arg[0]); e.ok()) {
        auto r = replace_expression(replacer, e.value());
        if (!r.ok()) return replacer.raise(r.error());
        return expression_into_py(std::move(r).value());
    }
    if (auto p = extract_problem(arg[0]); p.ok()) {
        auto r = replace_problem(replacer, p.value());
        if (!r.ok()) return replacer.raise(r.error());
        return problem_into_py(std::move(r).value());
    }
    PyErr_SetString(PyExc_TypeError, "argument 'target' must be an expression or a Problem");
    return nullptr;
}

PyMethodDef replace_def = function_def(
    "replace", QL_ENTRY(&fn_replace),
    "replace(target, replacer)\n--\n\n"
    "Replace expression nodes with the result of calling the replacer function.\n"
    "\n"
    "The replacer is called with each node, parents before their children. When it returns a different\n"
    "node, that node takes the place of the original one and is not walked further; when it returns the\n"
    "node unchanged, the walk goes on into the node's children and rebuilds the node from the results.\n"
    "\n"
    "Args\n"
    "-----\n"
    "- `target`: An expression or a `Problem` object.\n"
    "- `replacer`: A callable that takes a node and returns the node to put in its place.\n"
    "\n"
    "Returns\n"
    "--------\n"
    "`obj`: A new expression or `Problem` object with the nodes replaced.\n"
    "\n"
    "Examples\n"
    "---------\n"
    "Replace a placeholder by a binary variable.\n"
    "\n"
    "```python\n"
    ">>> import quenlith as ql\n"
    ">>> ph = ql.Placeholder(\"ph\")\n"
    ">>> var = ql.BinaryVar(\"var\")\n"
    ">>> def replacer(node):\n"
    "...     return var if isinstance(node, ql.Placeholder) else node\n"
    ">>> assert ql.is_same(ql.replace(ph + 1, replacer), var + 1)\n"
    "\n"
    "```\n"
    "\n"
    "Raises\n"
    "-------\n"
    "`TypeError`: Raises if `target` is neither an expression nor an instance of `Problem`, or if "
    "`replacer` is not callable.\n");

}  // namespace

QL_REGISTER_FUNCTION(replace, &replace_def);

}  // namespace quenlith::py
