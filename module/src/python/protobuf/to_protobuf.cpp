// to_protobuf(obj): the bytes of one Header message holding a problem, a constraint, a custom penalty
// term, an expression or a condition.
#include <string>

#include "model/print/error_text.hpp"
#include "model/protobuf/serialize.hpp"
#include "python/common/conversions.hpp"
#include "python/problem/conversions.hpp"

namespace quenlith::py {
namespace {

using namespace quenlith::model;

// Allocates a bytes object of exactly m.size() and lets the message copy itself into it. If that
// allocation fails, null is returned with its exception set. An encoding error is raised instead
// of being written.
PyObject* bytes_of(Result<protobuf::EncodedMessage> r) {
    if (!r.ok()) return raise_error(r.error());
    const protobuf::EncodedMessage& m = r.value();
    PyObject* bytes = PyBytes_FromStringAndSize(nullptr, static_cast<Py_ssize_t>(m.size()));
    if (bytes) m.copy_to(PyBytes_AS_STRING(bytes));
    return bytes;
}

PyObject* fn_to_protobuf(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    PyObject* obj = nullptr;
    if (!parse_fastcall("to_protobuf", {req("obj")}, args, nargs, kwnames, &obj)) return nullptr;

    // The kinds are tried in a fixed order; the first that accepts the value is written.
    std::string reasons[5];
    // extract_problem also fails while a `+=` holds that problem. Such an object then falls
    // through the other kinds and ends in the combined TypeError, with the "Already mutably
    // borrowed" text as its first reason.
    auto problem = extract_problem(obj);
    if (problem.ok()) return bytes_of(protobuf::serialize_problem(problem.value()));
    // Each failed kind keeps its error as text, so the final message can show all five reasons.
    reasons[0] = error_to_string(problem.error());
    auto constraint = extract_constraint(obj);
    if (constraint.ok()) return bytes_of(protobuf::serialize_constraint(constraint.value()));
    reasons[1] = error_to_string(constraint.error());
    auto penalty = extract_custom_penalty_term(obj);
    if (penalty.ok()) return bytes_of(protobuf::serialize_custom_penalty_term(penalty.value()));
    reasons[2] = error_to_string(penalty.error());
    auto expression = extract_expression(obj);
    if (expression.ok()) return bytes_of(protobuf::serialize_expression(expression.value()));
    reasons[3] = error_to_string(expression.error());
    auto condition = extract_conditional_expr(obj);
    if (condition.ok()) return bytes_of(protobuf::serialize_condition(condition.value()));
    reasons[4] = error_to_string(condition.error());

    // kKinds must keep the same order as reasons: entry k names the kind whose failure text is
    // reasons[k].
    static const char* const kKinds[] = {"Problem", "Constraint", "CustomPenaltyTerm", "Expression",
                                         "ConditionalExpr"};
    std::string message = "failed to extract enum SerializableObject ('Problem | Constraint | CustomPenaltyTerm | "
                          "Expression | ConditionalExpr')";
    // For k = 0 this appends "\n- variant Problem (Problem): " followed by reasons[0]. The result
    // is one header line plus five variant lines.
    for (int k = 0; k < 5; ++k) message += std::string("\n- variant ") + kKinds[k] + " (" + kKinds[k] + "): " + reasons[k];
    raise_error(type_error(message));
    // The prefix step runs after raise_error, so it edits the TypeError just set into "argument
    // 'obj': …".
    prefix_argument_error("obj");
    return nullptr;
}

PyMethodDef to_protobuf_def = function_def("to_protobuf", QL_ENTRY(&fn_to_protobuf), "to_protobuf(obj)\n--\n\n");

}  // namespace

QL_REGISTER_FUNCTION(to_protobuf, &to_protobuf_def);

}  // namespace quenlith::py
