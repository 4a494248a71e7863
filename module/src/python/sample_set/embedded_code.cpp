/*
 * Compiles `source`, runs it in a new unnamed module namespace with the builtins installed, and
 * returns a new reference to its function `function`, or null with the Python error set.
 */
#include "python/sample_set/embedded_code.hpp"

namespace quenlith::py {

PyObject* embedded_function(const char* source, const char* function) {
    Ref code(Py_CompileString(source, "", Py_file_input));
    if (!code) return nullptr;
    Ref module(PyModule_New(""));
    if (!module) return nullptr;
    PyObject* globals = PyModule_GetDict(module.get());  // borrowed
    if (!globals || PyDict_SetItemString(globals, "__builtins__", PyEval_GetBuiltins()) < 0) return nullptr;
    Ref result(PyEval_EvalCode(code.get(), globals, globals));
    if (!result) return nullptr;
    PyObject* fn = PyDict_GetItemString(globals, function);  // borrowed
    if (!fn) {
        PyErr_Format(PyExc_AttributeError, "module '' has no attribute '%s'", function);
        return nullptr;
    }
    // The dict lookup is borrowed from the namespace dict, which `module` releases on return, so
    // the caller gets its own reference here.
    Py_INCREF(fn);
    return fn;
}

}  // namespace quenlith::py
