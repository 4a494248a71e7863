// from_protobuf(buf): the problem, constraint, penalty term, expression or condition that the bytes
// of one Header message describe.
#include <string>
#include <string_view>

#include "model/protobuf/deserialize.hpp"
#include "python/common/conversions.hpp"
#include "python/problem/conversions.hpp"

namespace quenlith::py {
namespace {

using namespace quenlith::model;

// Moves the decoded alternative into its Python class. Every alternative not matched by the first
// four branches goes to condition_into_py.
PyObject* into_py(protobuf::DecodedObject&& decoded) {
    return std::visit(
        [](auto&& value) -> PyObject* {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, Problem>) return problem_into_py(std::move(value));
            else if constexpr (std::is_same_v<T, Constraint>) return constraint_into_py(std::move(value));
            else if constexpr (std::is_same_v<T, CustomPenaltyTerm>) return custom_penalty_term_into_py(std::move(value));
            else if constexpr (std::is_same_v<T, Expression>) return expression_into_py(std::move(value));
            else return condition_into_py(std::move(value));
        },
        std::move(decoded));
}

PyObject* fn_from_protobuf(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    PyObject* buf = nullptr;
    if (!parse_fastcall("from_protobuf", {req("buf")}, args, nargs, kwnames, &buf)) return nullptr;
    std::string copy;  // a bytearray may change while we read it: decode a copy of it
    std::string_view bytes;
    if (PyBytes_Check(buf)) {
        // A bytes object cannot change, so its buffer is read in place with no copy. The view
        // lives only while buf does, and buf is held for the whole call.
        bytes = std::string_view(PyBytes_AS_STRING(buf), static_cast<std::size_t>(PyBytes_GET_SIZE(buf)));
    } else if (PyByteArray_Check(buf)) {
        copy.assign(PyByteArray_AS_STRING(buf), static_cast<std::size_t>(PyByteArray_GET_SIZE(buf)));
        bytes = copy;
    } else {
        // Any other type, a memoryview included, is refused. The TypeError is raised first and
        // then given the "argument 'buf': " prefix.
        raise_downcast(buf, "`bytes` or `bytearray`");
        prefix_argument_error("buf");
        return nullptr;
    }
    // A decoding failure comes back as an error value and is raised as a Python exception. On
    // success, the value is moved out without a copy.
    auto decoded = protobuf::deserialize(bytes);
    if (!decoded.ok()) return raise_error(decoded.error());
    return into_py(std::move(decoded).value());
}

// METH_FASTCALL | METH_KEYWORDS matches the args/nargs/kwnames form that parse_fastcall reads. The
// cast through void(*)(void) stores the function in the PyCFunction field.
PyMethodDef from_protobuf_def = {"from_protobuf", (PyCFunction)(void (*)(void))QL_ENTRY(&fn_from_protobuf),
                                 METH_FASTCALL | METH_KEYWORDS, "from_protobuf(buf)\n--\n\n"};

}  // namespace

QL_REGISTER_FUNCTION(from_protobuf, &from_protobuf_def);

}  // namespace quenlith::py
