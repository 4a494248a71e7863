/*
 * Builds each Python class's type object from the ClassDef its factory returns, on first request,
 * and keeps it for the process. Static registrars fill the factory and function tables before
 * start-up. ensure_definition makes the definition and the strings derived from it once, and
 * create_type turns them into a type spec. get_or_create caches the result, and get_type,
 * get_type_for_startup and is_instance read that cache. The name tables come from the same X-macro
 * lists as the ids, so a ClassId or FunctionId indexes them directly.
 */
#include "python/runtime/registry.hpp"

#include <cstdio>
#include <cstring>

#include "python/runtime/errors.hpp"

namespace quenlith::py {

namespace {

constexpr int kClassCount = static_cast<int>(ClassId::Count);
constexpr int kFunctionCount = static_cast<int>(FunctionId::Count);

// A function-local static is initialized on its first call, so registrars running during other
// files' static initialization can fill it whatever order those files initialize in.
ClassFactory* factories() {
    static ClassFactory f[kClassCount] = {};
    return f;
}

// Built type objects and what their specs point into; both live for the rest of the process.
struct Built {
    PyTypeObject* type = nullptr;
    ClassDef* def = nullptr;
    std::string* doc = nullptr;
    std::string* full_name = nullptr;
};

Built* built() {
    static Built b[kClassCount] = {};
    return b;
}

PyMethodDef** function_defs() {
    static PyMethodDef* f[kFunctionCount] = {};
    return f;
}

const char* const kClassNames[] = {
#define QL_NAME_ENTRY(n) #n,
    QL_CLASS_IDS(QL_NAME_ENTRY)
#undef QL_NAME_ENTRY
};

const char* const kFunctionNames[] = {
#define QL_NAME_ENTRY(n, module) #n,
    QL_FUNCTION_IDS(QL_NAME_ENTRY)
#undef QL_NAME_ENTRY
};

const char* const kFunctionModules[] = {
#define QL_MODULE_ENTRY(n, module) module,
    QL_FUNCTION_IDS(QL_MODULE_ENTRY)
#undef QL_MODULE_ENTRY
};

PyObject* no_constructor(PyTypeObject*, PyObject*, PyObject*) {
    PyErr_SetString(PyExc_TypeError, "No constructor defined");
    return nullptr;
}

// The class's definition and what is derived from it, made once from its factory.
void ensure_definition(ClassId id) {
    Built& b = built()[static_cast<int>(id)];
    if (!b.def) {
        // The definition and the strings are heap-allocated and never freed, because the built
        // type points into the definition's method and getset arrays.
        b.def = new ClassDef(factories()[static_cast<int>(id)]());
        const ClassDef& d = *b.def;
        // The joined documentation: "Name(sig)\n--\n\n" + doc lets the interpreter derive
        // __text_signature__ and __doc__; kept even if this creation attempt fails later.
        if (d.text_signature) {
            // For name "Range", signature "(start, end)" and doc "D" this gives "Range(start,
            // end)\n--\n\nD".
            b.doc = new std::string(std::string(d.name) + d.text_signature + "\n--\n\n" + d.doc);
        } else if (d.doc && *d.doc) {
            b.doc = new std::string(d.doc);
        }
        b.full_name = new std::string(std::string(d.module) + "." + d.name);
        // The sentinels are appended only here, which runs once per class because b.def is set
        // first, so a retried creation does not add a second sentinel.
        if (!b.def->methods.empty()) b.def->methods.push_back(PyMethodDef{nullptr, nullptr, 0, nullptr});
        if (!b.def->getset.empty()) b.def->getset.push_back(PyGetSetDef{nullptr, nullptr, nullptr, nullptr, nullptr});
    }
}

// Builds the type; returns nullptr with the Python exception set.
PyTypeObject* create_type(ClassId id) {
    ensure_definition(id);
    Built& b = built()[static_cast<int>(id)];
    ClassDef& d = *b.def;
    // strlen stops at the first NUL, so a shorter length means the doc holds an embedded NUL byte.
    if (b.doc && std::strlen(b.doc->c_str()) != b.doc->size()) {
        PyErr_SetString(PyExc_ValueError, "class doc cannot contain nul bytes");
        return nullptr;
    }
    std::vector<PyType_Slot> slots = d.slots;
    bool has_new = false;
    for (auto& s : slots) has_new |= (s.slot == Py_tp_new);
    // Without its own Py_tp_new, calling the class raises TypeError through no_constructor.
    if (!has_new) slots.push_back(PyType_Slot{Py_tp_new, reinterpret_cast<void*>(&no_constructor)});
    if (b.doc) slots.push_back(PyType_Slot{Py_tp_doc, const_cast<char*>(b.doc->c_str())});
    if (!d.methods.empty()) slots.push_back(PyType_Slot{Py_tp_methods, d.methods.data()});
    if (!d.getset.empty()) slots.push_back(PyType_Slot{Py_tp_getset, d.getset.data()});
    slots.push_back(PyType_Slot{0, nullptr});

    PyType_Spec type_spec{};
    type_spec.name = b.full_name->c_str();
    type_spec.basicsize = d.basicsize;
    type_spec.itemsize = 0;
    type_spec.flags = Py_TPFLAGS_DEFAULT | Py_TPFLAGS_IMMUTABLETYPE | d.extra_flags;
    type_spec.slots = slots.data();
    PyObject* t = PyType_FromSpec(&type_spec);
    if (!t) return nullptr;
    PyTypeObject* tp = reinterpret_cast<PyTypeObject*>(t);
    if (d.after_create) {
        // Class attributes go in before the type is handed out; the type is immutable afterwards.
        tp->tp_flags &= ~Py_TPFLAGS_IMMUTABLETYPE;
        int rc = d.after_create(tp);
        tp->tp_flags |= Py_TPFLAGS_IMMUTABLETYPE;
        PyType_Modified(tp);
        if (rc < 0) {
            Py_DECREF(t);
            return nullptr;
        }
    }
    return tp;
}

// Replaces the pending exception with a RuntimeError that names the class and has the original
// exception as both cause and context.
void wrap_in_runtime_error(ClassId id) {
    PyObject *type, *value, *tb;
    PyErr_Fetch(&type, &value, &tb);
    PyErr_NormalizeException(&type, &value, &tb);
    if (tb && value) PyException_SetTraceback(value, tb);
    PyErr_Format(PyExc_RuntimeError, "An error occurred while initializing class %s", class_name(id));
    if (value) {
        PyObject *t2, *v2, *tb2;
        PyErr_Fetch(&t2, &v2, &tb2);
        PyErr_NormalizeException(&t2, &v2, &tb2);
        // Both setters take over a reference, so value gets one extra reference for the context.
        PyException_SetCause(v2, value);  // steals value
        Py_INCREF(value);
        PyException_SetContext(v2, value);
        PyErr_Restore(t2, v2, tb2);
    }
    Py_XDECREF(type);
    Py_XDECREF(tb);
}

PyTypeObject* get_or_create(ClassId id, bool* failed) {
    *failed = false;
    int i = static_cast<int>(id);
    // An out-of-range or unregistered id gives null with no exception and failed left false.
    if (i < 0 || i >= kClassCount || !factories()[i]) return nullptr;
    Built& b = built()[i];
    if (b.type) return b.type;
    PyTypeObject* tp = create_type(id);
    if (!tp) {
        wrap_in_runtime_error(id);
        *failed = true;
        return nullptr;
    }
    // If the type was stored while this one was being built, the new one is dropped and the stored
    // type is kept.
    if (b.type) {
        Py_DECREF(tp);
    } else {
        b.type = tp;
    }
    return b.type;
}

}  // namespace

ClassRegistrar::ClassRegistrar(ClassId id, ClassFactory f) { factories()[static_cast<int>(id)] = f; }

FunctionRegistrar::FunctionRegistrar(FunctionId id, PyMethodDef* def) { function_defs()[static_cast<int>(id)] = def; }

PyMethodDef* registered_function(FunctionId id) { return function_defs()[static_cast<int>(id)]; }

const char* function_name(FunctionId id) { return kFunctionNames[static_cast<int>(id)]; }

const char* function_module(FunctionId id) { return kFunctionModules[static_cast<int>(id)]; }

const char* class_module(ClassId id) {
    const Built& b = built()[static_cast<int>(id)];
    return b.def ? b.def->module : nullptr;
}

bool class_is_registered(ClassId id) { return factories()[static_cast<int>(id)] != nullptr; }

const char* class_name(ClassId id) {
    if (id == ClassId::Count) return "?";
    const char* n = kClassNames[static_cast<int>(id)];
    // Experimental classes carry an "Exp" prefix internally only.
    if (std::strncmp(n, "Exp", 3) == 0 && n[3] >= 'A' && n[3] <= 'Z') return n + 3;
    return n;
}

PyTypeObject* get_type_for_startup(ClassId id, bool* failed) {
    *failed = false;
    const int i = static_cast<int>(id);
    if (i < 0 || i >= kClassCount || !factories()[i]) return nullptr;
    ensure_definition(id);
    // A class made on first use gives null here without an error, so start-up skips it.
    if (built()[i].def->made_on_first_use) return nullptr;
    return get_or_create(id, failed);
}

PyTypeObject* get_type(ClassId id) {
    // Every new object asks: the built type first, without the creation path's checks.
    if (PyTypeObject* tp = built()[static_cast<int>(id)].type) return tp;
    bool failed = false;
    PyTypeObject* tp = get_or_create(id, &failed);
    if (tp) return tp;
    if (failed) {
        PyErr_Print();
        raise_internal(std::string("failed to create type object for ") + class_name(id));
        return nullptr;
    }
    raise_internal(std::string("failed to create type object for ") + class_name(id));
    return nullptr;
}

bool is_instance(PyObject* obj, ClassId id) {
    Built& b = built()[static_cast<int>(id)];
    PyTypeObject* tp = b.type;
    // Checking does not build the type, so asking whether an object is an instance never creates a
    // class.
    if (!tp) {
        // A class nobody has asked for yet can have no instances.
        return false;
    }
    return PyObject_TypeCheck(obj, tp);
}

}  // namespace quenlith::py
