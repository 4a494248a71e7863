// The extension module's entry: builds the module object once per process and fills it in a fixed
// order (version, exception types, functions, classes, submodules). The version is the package's
// (pyproject.toml), which the build passes in as QUENLITH_VERSION.
#include <atomic>
#include <cstring>

#include "python/dataset/downloads_at_exit.hpp"
#include "python/protobuf/wire_schema.hpp"
#include "python/runtime/errors.hpp"
#include "python/runtime/registry.hpp"

namespace quenlith::py {

namespace {

PyModuleDef module_def = {
    PyModuleDef_HEAD_INIT,
    "_quenlith",
    "",       // the module's __doc__ is the empty string
    0,        // no per-module state: single-phase initialisation
    nullptr,  // every function is added by the body, in its fixed order
    nullptr, nullptr, nullptr, nullptr,
};

std::atomic<std::int64_t> first_interpreter{-1};
PyObject* module_cell = nullptr;

// Appends the name to the module's __all__ (creating it on first use), then sets the attribute.
bool add(PyObject* module, const char* name, PyObject* value /* borrowed */) {
    PyObject* all = PyObject_GetAttrString(module, "__all__");
    if (!all) {
        if (!PyErr_ExceptionMatches(PyExc_AttributeError)) return false;
        PyErr_Clear();
        all = PyList_New(0);
        if (!all) return false;
        if (PyObject_SetAttrString(module, "__all__", all) < 0) {
            Py_DECREF(all);
            return false;
        }
    }
    Ref all_ref(all);
    Ref name_obj(PyUnicode_FromString(name));
    if (!name_obj || !PyList_Check(all) || PyList_Append(all, name_obj.get()) < 0) {
        PyErr_Clear();
        raise_internal("could not append __name__ to __all__");
        return false;
    }
    return PyObject_SetAttrString(module, name, value) == 0;
}

// A class or function that no source file registered: its file is missing from the build, which
// start-up reports rather than leave the name out.
bool not_registered(const char* what, const char* name) {
    PyErr_Format(PyExc_ImportError,
                 "quenlith: the %s %s was not registered: its source file is not part of the build", what, name);
    return false;
}

// Adds, in the order of the function ids, every function of this module.
bool add_functions(PyObject* module, const char* module_name) {
    for (int i = 0; i < static_cast<int>(FunctionId::Count); ++i) {
        const auto id = static_cast<FunctionId>(i);
        if (std::strcmp(function_module(id), module_name) != 0) continue;
        PyMethodDef* def = registered_function(id);
        if (!def) return not_registered("function", function_name(id));
        Ref fn(PyCFunction_NewEx(def, nullptr, nullptr));
        if (!fn || !add(module, def->ml_name, fn.get())) return false;
    }
    return true;
}

// Adds, in the order of the class ids, every class whose definition names this module ("quenlith",
// "quenlith.experimental" or "quenlith.dataset"): a new class needs no list of its own here.
bool add_classes(PyObject* module, const char* module_name) {
    for (int i = 0; i < static_cast<int>(ClassId::Count); ++i) {
        const auto id = static_cast<ClassId>(i);
        if (!class_is_registered(id)) return not_registered("class", class_name(id));
        bool failed = false;
        PyTypeObject* tp = get_type_for_startup(id, &failed);
        if (failed) return false;
        if (!tp) continue;  // made on first use
        if (std::strcmp(class_module(id), module_name) != 0) continue;
        if (!add(module, class_name(id), reinterpret_cast<PyObject*>(tp))) return false;
    }
    return true;
}

bool fill(PyObject* m) {
    {
        Ref version(PyUnicode_FromString(QUENLITH_VERSION));
        if (!version || !add(m, "__version__", version.get())) return false;
    }
    struct {
        const char* name;
        PyObject* (*creator)();
    } exceptions[] = {
        {"ModelingError", modeling_error_type},
        {"ProtobufSerializationError", protobuf_serialization_error_type},
        {"ProtobufDeserializationError", protobuf_deserialization_error_type},
    };
    for (auto& e : exceptions) {
        PyObject* t = e.creator();
        if (!t || !add(m, e.name, t)) return false;
    }
    if (!add_functions(m, "quenlith")) return false;
    if (!add_classes(m, "quenlith")) return false;

    Ref experimental(PyModule_New("experimental"));
    if (!experimental) return false;
    if (!add_classes(experimental.get(), "quenlith.experimental")) return false;
    if (!add_functions(experimental.get(), "quenlith.experimental")) return false;
    if (!add(m, "experimental", experimental.get())) return false;

    Ref dataset(PyModule_New("dataset"));
    if (!dataset) return false;
    if (!add_classes(dataset.get(), "quenlith.dataset")) return false;
    if (!add(m, "dataset", dataset.get())) return false;
    if (!register_downloads_exit_handler()) return false;
#ifdef QUENLITH_TEST_HOOKS
    // Test builds only, and left out of __all__.
    Ref schema(wire_schema_description());
    if (!schema || PyObject_SetAttrString(m, "_wire_schema", schema.get()) < 0) return false;
#endif
    return true;
}

}  // namespace

}  // namespace quenlith::py

PyMODINIT_FUNC PyInit__quenlith() {
    using namespace quenlith::py;
    PyInterpreterState* interp = PyInterpreterState_Get();
    std::int64_t id = PyInterpreterState_GetID(interp);
    if (id == -1 && PyErr_Occurred()) return nullptr;
    std::int64_t expected = -1;
    if (!first_interpreter.compare_exchange_strong(expected, id) && expected != id) {
        PyErr_SetString(PyExc_ImportError,
                        "quenlith does not support sub-interpreters: it can only be loaded once per process");
        return nullptr;
    }
    if (module_cell) {
        Py_INCREF(module_cell);
        return module_cell;
    }
    PyObject* m = PyModule_Create(&module_def);
    if (!m) return nullptr;
    if (!fill(m)) {
        Py_DECREF(m);
        return nullptr;
    }
    module_cell = m;
    Py_INCREF(m);  // the cell's reference: kept for the life of the process
    return m;
}
