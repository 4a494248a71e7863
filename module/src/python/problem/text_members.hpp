#pragma once
// Small pieces shared by the faces of problems, constraints and penalty terms.
#include <string>

#include "model/core/result.hpp"
#include "python/runtime/args.hpp"
#include "python/runtime/errors.hpp"

namespace quenlith::py {

constexpr const char* kReprLatexSignature = "_repr_latex_($self)\n--\n\n";

// A new str, or the error raised (a tree too deep to print gives RecursionError).
inline PyObject* text_into_py(const model::Result<std::string>& r) {
    if (!r.ok()) return raise_error(r.error());
    return new_str(r.value());
}

// "'<type>' object cannot be converted to '<target>'" as an error value.
inline model::Error downcast_error(PyObject* obj, const char* target) {
    return model::type_error(std::string("'") + Py_TYPE(obj)->tp_name + "' object cannot be converted to '" + target +
                             "'");
}

}  // namespace quenlith::py
