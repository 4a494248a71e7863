#pragma once
// The class registry: every Python class of the module is described by one ClassDef that its own
// source file registers (QL_REGISTER_CLASS). The type object is built from it once, on first need, and
// kept for the life of the process. Module start-up adds the registered classes in its fixed order,
// and fails on a class whose file is not part of the build.
#include <cstddef>
#include <new>
#include <string>
#include <vector>

#include "python/runtime/entry.hpp"
#include "python/runtime/ref.hpp"

namespace quenlith::py {

#define QL_CLASS_IDS(X)                                                                            \
    X(DataType) X(NumberLit) X(Placeholder) X(Range) X(Element) X(Subscript) X(ArrayLength)         \
    X(DummyIndexedVar) X(BinaryVar) X(IntegerVar) X(ContinuousVar) X(SemiIntegerVar)                \
    X(SemiContinuousVar) X(AbsOp) X(CeilOp) X(FloorOp) X(Log2Op) X(Log10Op) X(LnOp) X(AddOp)        \
    X(MulOp) X(ModOp) X(MinOp) X(MaxOp) X(PowOp) X(SumOp) X(ProdOp) X(AndOp) X(OrOp) X(XorOp)      \
    X(EqualOp) X(NotEqualOp) X(LessThanOp) X(LessThanEqualOp) X(GreaterThanOp)                     \
    X(GreaterThanEqualOp) X(Problem) X(ProblemSense) X(Constraint) X(ConstraintSense)              \
    X(CustomPenaltyTerm) X(Evaluation) X(Record) X(SolvingTime) X(SystemTime) X(MeasuringTime)     \
    X(SampleSet) X(ExpViolation) X(ExpEvaluationResult) X(ExpVarType) X(ExpSparseVarValues)        \
    X(ExpSolvingTime) X(ExpSystemTime) X(ExpMeasuringTime) X(ExpSample) X(ExpSampleSet)            \
    X(ExpSampleIter) X(Miplib) X(Qplib)

enum class ClassId : int {
#define QL_ENUM_ENTRY(n) n,
    QL_CLASS_IDS(QL_ENUM_ENTRY)
#undef QL_ENUM_ENTRY
    Count
};

// Everything a class's type object is built from.
using FastcallFunction = PyObject* (*)(PyObject*, PyObject* const*, Py_ssize_t, PyObject*);

// A function or method definition in the fast-call convention with keywords.
inline PyMethodDef function_def(const char* name, FastcallFunction fn, const char* doc) {
    return PyMethodDef{name, reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)(void)>(fn)),
                       METH_FASTCALL | METH_KEYWORDS, doc};
}

struct ClassDef {
    const char* name = nullptr;            // __name__ / __qualname__
    const char* module = "quenlith";       // __module__
    const char* doc = "";                  // docstring, possibly empty
    const char* text_signature = nullptr;  // constructor signature, e.g. "(value)"; null: no constructor
    int basicsize = sizeof(PyObject);
    std::vector<PyType_Slot> slots;        // without Py_tp_methods / Py_tp_getset / Py_tp_doc
    std::vector<PyMethodDef> methods;      // unterminated; the builder adds the sentinel
    std::vector<PyGetSetDef> getset;       // unterminated
    // A class that belongs to no module's listing (an iterator class): start-up leaves it alone and its
    // type is made when it is first needed.
    bool made_on_first_use = false;
    // Called once after the type exists (class attributes such as enumeration members).
    int (*after_create)(PyTypeObject*) = nullptr;
    // Py_TPFLAGS_HAVE_GC for instances that hold Python objects which can refer back to them (with
    // Py_tp_traverse, Py_tp_clear and a deallocator that untracks first).
    unsigned long extra_flags = 0;

    void slot(int id, void* fn) { slots.push_back(PyType_Slot{id, fn}); }
    void method(PyMethodDef d) { methods.push_back(d); }
    // A method taking positional and keyword arguments in the fast-call convention.
    void fastcall_method(const char* name, FastcallFunction fn, const char* doc) {
        methods.push_back(function_def(name, fn, doc));
    }
    void getter(const char* name, getter get, const char* doc = nullptr) {
        getset.push_back(PyGetSetDef{name, get, nullptr, doc, nullptr});
    }
};

using ClassFactory = ClassDef (*)();

struct ClassRegistrar {
    ClassRegistrar(ClassId id, ClassFactory f);
};

#define QL_REGISTER_CLASS(ID, FACTORY) \
    static ::quenlith::py::ClassRegistrar ql_class_registrar_##ID(::quenlith::py::ClassId::ID, FACTORY)

// The class's type object (borrowed, kept forever), created on first need. Returns nullptr with an
// internal failure set when the class is not built or its creation failed.
PyTypeObject* get_type(ClassId id);
// As get_type, but the creation failure is raised as RuntimeError "An error occurred while
// initializing class X" (module start-up). Returns nullptr, without an exception, for an unbuilt class
// and for a class made on first use.
PyTypeObject* get_type_for_startup(ClassId id, bool* failed);
bool class_is_registered(ClassId id);
// The __module__ of a class whose type has been built ("quenlith", "quenlith.experimental", ...), else null.
const char* class_module(ClassId id);
const char* class_name(ClassId id);
// Whether obj is an instance of the class (false when the class is not built).
bool is_instance(PyObject* obj, ClassId id);

// Module functions, in the order their module lists them, each with that module; each source file
// registers its PyMethodDef under the function's id.
#define QL_FUNCTION_IDS(X)                                                                          \
    X(is_linear, "quenlith") X(is_quadratic, "quenlith") X(is_higher_order, "quenlith")             \
    X(is_dynamic_degree, "quenlith") X(extract_nodes, "quenlith") X(extract_variables, "quenlith")  \
    X(is_same, "quenlith") X(abs, "quenlith") X(ceil, "quenlith") X(floor, "quenlith")              \
    X(log2, "quenlith") X(log10, "quenlith") X(ln, "quenlith") X(min, "quenlith") X(max, "quenlith") \
    X(sum, "quenlith") X(prod, "quenlith") X(to_protobuf, "quenlith") X(from_protobuf, "quenlith")  \
    X(replace, "quenlith") X(concatenate, "quenlith") X(load_mps, "quenlith")                       \
    X(load_qplib, "quenlith") X(from_old_sampleset, "quenlith.experimental")

enum class FunctionId : int {
#define QL_ENUM_ENTRY(n, module) n,
    QL_FUNCTION_IDS(QL_ENUM_ENTRY)
#undef QL_ENUM_ENTRY
    Count
};

struct FunctionRegistrar {
    FunctionRegistrar(FunctionId id, PyMethodDef* def);
};

#define QL_REGISTER_FUNCTION(ID, DEF) \
    static ::quenlith::py::FunctionRegistrar ql_function_registrar_##ID(::quenlith::py::FunctionId::ID, DEF)

// The definition registered under the id, or null when the function is not built.
PyMethodDef* registered_function(FunctionId id);
const char* function_name(FunctionId id);
// The module that lists the function ("quenlith" or "quenlith.experimental").
const char* function_module(FunctionId id);

// ---- objects that own one C++ value ---------------------------------------------------------------

template <class T>
struct ValueObject {
    PyObject_HEAD
    T value;
};

template <class T>
T& value_of(PyObject* o) { return reinterpret_cast<ValueObject<T>*>(o)->value; }

template <class T>
void value_dealloc(PyObject* self) {
    PyTypeObject* tp = Py_TYPE(self);
    reinterpret_cast<ValueObject<T>*>(self)->value.~T();
    tp->tp_free(self);
    Py_DECREF(tp);
}

// Sets the basic size and deallocator of a class whose instances own a T.
template <class T>
void set_value_layout(ClassDef& d) {
    d.basicsize = static_cast<int>(sizeof(ValueObject<T>));
    d.slot(Py_tp_dealloc, reinterpret_cast<void*>(&value_dealloc<T>));
}

// A new instance of the class owning `v`. Failure to get the type or memory is an internal failure.
template <class T>
PyObject* wrap_value(ClassId id, T v) {
    PyTypeObject* tp = get_type(id);
    if (!tp) return nullptr;
    PyObject* o = tp->tp_alloc(tp, 0);
    if (!o) return nullptr;
    new (&reinterpret_cast<ValueObject<T>*>(o)->value) T(std::move(v));
    return o;
}

}  // namespace quenlith::py
