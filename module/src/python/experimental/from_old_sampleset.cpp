// from_old_sampleset: a classic sample set as an experimental one (an experimental one is copied).
#include "model/experimental/from_old.hpp"
#include "python/experimental/info_value.hpp"
#include "python/experimental/objects.hpp"
#include "python/runtime/errors.hpp"
#include "python/sample_set/classic.hpp"

namespace quenlith::py::exp {

namespace {

// The classic set's metadata as set info; whatever cannot be read or converted gives an empty map.
bool metadata_info(PyObject* obj, m::InfoMap& out) {
    Ref metadata(PyObject_GetAttrString(obj, "metadata"));
    if (metadata && extract_info_map(metadata.get(), out)) return true;
    if (!drop_pending_error()) return false;
    out = m::InfoMap();
    return true;
}

PyObject* from_old_sampleset(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    PyObject* a[1];
    if (!parse_fastcall("from_old_sampleset", {req("sampleset")}, args, nargs, kwnames, a)) return nullptr;
    m::SampleSet copy;
    if (extract_sample_set(a[0], copy)) return sample_set_into_py(std::move(copy));
    if (!drop_pending_error()) return nullptr;
    const ::quenlith::model::SampleSet* classic = sample_set_value(a[0]);
    if (!classic) {
        const char* name = Py_TYPE(a[0])->tp_name;
        PyErr_Format(PyExc_TypeError, "Input type must be SampleSet, but was %s", name ? name : "unsupported type");
        return nullptr;
    }
    // The record is copied before the metadata lookup, which may run Python code.
    const ::quenlith::model::SampleSet record = *classic;
    m::InfoMap set_info;
    if (!metadata_info(a[0], set_info)) return nullptr;
    auto converted = m::convert_classic_sample_set(record, std::move(set_info));
    if (!converted) return raise_error(converted.error());
    return sample_set_into_py(std::move(converted).value());
}

PyMethodDef from_old_sampleset_def =
    function_def("from_old_sampleset", QL_ENTRY(&from_old_sampleset), "from_old_sampleset(sampleset)\n--\n\n");

}  // namespace

QL_REGISTER_FUNCTION(from_old_sampleset, &from_old_sampleset_def);

}  // namespace quenlith::py::exp
