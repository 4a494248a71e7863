// The module function concatenate: joins classic sample sets (sparse records) into one.
#include "python/common/sequence.hpp"
#include "python/runtime/args.hpp"
#include "python/runtime/errors.hpp"
#include "python/sample_set/classic.hpp"

namespace quenlith::py {

using namespace quenlith::model;

namespace {

// Copies the argument into a tuple held by `hold`, refusing a str, and collects its items, each of
// which must be a SampleSet; the pointers in `out` stay valid only while `hold` lives.
bool extract_sample_sets(PyObject* obj, std::vector<PyObject*>& out, Ref& hold) {
    if (!sequence_snapshot(obj, kRefuseStrAsList, hold)) return false;
    const Py_ssize_t n = PyTuple_GET_SIZE(hold.get());
    for (Py_ssize_t i = 0; i < n; ++i) {
        PyObject* item = PyTuple_GET_ITEM(hold.get(), i);
        if (!is_instance(item, ClassId::SampleSet)) {
            raise_downcast(item, "SampleSet");
            return false;
        }
        out.push_back(item);
    }
    return true;
}

PyObject* concatenate(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    PyObject* a[1];
    if (!parse_fastcall("concatenate", {req("sample_sets")}, args, nargs, kwnames, a)) return nullptr;
    std::vector<PyObject*> sets;
    Ref hold;  // keeps the items alive
    if (!convert_arg("sample_sets", [&] { return extract_sample_sets(a[0], sets, hold); })) return nullptr;
    if (sets.empty()) {
        PyErr_SetString(PyExc_ValueError, "empty list is invalid");
        return nullptr;
    }
    // A single set comes back as a new set with its value and the very same metadata dict object.
    if (sets.size() == 1) return sample_set_into_py(*sample_set_value(sets[0]), sample_set_metadata(sets[0]));
    // Two or more sets are folded into one accumulator in list order; the first extend error stops
    // the join.
    SampleSet acc = empty_sample_set();
    for (PyObject* s : sets) {
        auto st = extend_sample_set(acc, *sample_set_value(s));
        if (!st) return raise_error(st.error());
    }
    // The joined set gets a fresh empty metadata dict, so no input's metadata is kept.
    Ref metadata(PyDict_New());
    if (!metadata) return nullptr;
    return sample_set_into_py(std::move(acc), metadata.get());
}

// The docstring opens with the signature line and the "--" line that Python reads as the
// function's text signature.
PyMethodDef concatenate_def = {
    "concatenate",
    reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)(void)>(QL_ENTRY(&concatenate))),
    METH_FASTCALL | METH_KEYWORDS,
    "concatenate(sample_sets)\n--\n\n"
    "Concatenate some `SampleSet` objects into a single `SampleSet` object.\n\n"
    "Args\n-----\n- `sample_sets` (`List[SampleSet]`): A list of `SampleSet` objects.\n\n"
    "Returns\n--------\n`SampleSet`: The `SampleSet` object concatenated from the given ones.\n\n"
    "Note\n-----\nThis function will be deprecated in v1.1.0.\n",
};

}  // namespace

QL_REGISTER_FUNCTION(concatenate, &concatenate_def);
}  // namespace quenlith::py
