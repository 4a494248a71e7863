// The extension module's entry: builds the module object once per process and fills it in a fixed
// order (version, exception types, functions, classes, submodules).
#include <atomic>
#include <cstring>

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

bool add_function(PyObject* module, FunctionId id) {
    PyMethodDef* def = registered_function(id);
    if (!def) return true;  // not built yet
    Ref fn(PyCFunction_NewEx(def, nullptr, nullptr));
    if (!fn) return false;
    return add(module, def->ml_name, fn.get());
}

// Adds, in the order of the class ids, every built class whose definition names this module
// ("quenlith", "quenlith.experimental" or "quenlith.dataset"): a new class needs no list of its own here.
bool add_classes(PyObject* module, const char* module_name) {
    for (int i = 0; i < static_cast<int>(ClassId::Count); ++i) {
        const auto id = static_cast<ClassId>(i);
        bool failed = false;
        PyTypeObject* tp = get_type_for_startup(id, &failed);
        if (failed) return false;
        if (!tp) continue;  // not built yet
        if (std::strcmp(class_module(id), module_name) != 0) continue;
        if (!add(module, class_name(id), reinterpret_cast<PyObject*>(tp))) return false;
    }
    return true;
}

constexpr FunctionId kFunctions[] = {
    FunctionId::is_linear, FunctionId::is_quadratic, FunctionId::is_higher_order, FunctionId::is_dynamic_degree,
    FunctionId::extract_nodes, FunctionId::extract_variables, FunctionId::is_same, FunctionId::abs,
    FunctionId::ceil, FunctionId::floor, FunctionId::log2, FunctionId::log10, FunctionId::ln, FunctionId::min,
    FunctionId::max, FunctionId::sum, FunctionId::prod, FunctionId::to_protobuf, FunctionId::from_protobuf,
    FunctionId::replace, FunctionId::concatenate, FunctionId::load_mps, FunctionId::load_qplib,
};

bool fill(PyObject* m) {
    {
        Ref version(PyUnicode_FromString("1.5.0"));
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
    for (FunctionId f : kFunctions)
        if (!add_function(m, f)) return false;
    if (!add_classes(m, "quenlith")) return false;

    Ref experimental(PyModule_New("experimental"));
    if (!experimental) return false;
    if (!add_classes(experimental.get(), "quenlith.experimental")) return false;
    if (!add_function(experimental.get(), FunctionId::from_old_sampleset)) return false;
    if (!add(m, "experimental", experimental.get())) return false;

    Ref dataset(PyModule_New("dataset"));
    if (!dataset) return false;
    if (!add_classes(dataset.get(), "quenlith.dataset")) return false;
    return add(m, "dataset", dataset.get());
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
