// SampleIter: iterates a copy of a sample set's samples, taken when the iteration started, moving
// each into the Sample it returns.
#include <vector>

#include "python/experimental/objects.hpp"
#include "python/runtime/registry.hpp"

namespace quenlith::py::exp {

namespace {

struct IterState {
    std::vector<m::Sample> samples;
    std::size_t next = 0;
};

PyObject* sample_iter_iter(PyObject* self) { return Py_NewRef(self); }

PyObject* sample_iter_next(PyObject* self) {
    IterState& st = value_of<IterState>(self);
    if (st.next >= st.samples.size()) return nullptr;  // StopIteration, every time from now on
    m::Sample s = std::move(st.samples[st.next++]);
    return sample_into_py(std::move(s));
}

ClassDef make_sample_iter() {
    ClassDef d;
    d.name = "SampleIter";
    d.module = "quenlith.experimental";
    d.made_on_first_use = true;
    set_value_layout<IterState>(d);
    d.slot(Py_tp_iter, reinterpret_cast<void*>(QL_ENTRY(&sample_iter_iter)));
    d.slot(Py_tp_iternext, reinterpret_cast<void*>(QL_ENTRY(&sample_iter_next)));
    return d;
}

}  // namespace

PyObject* sample_iter_into_py(std::vector<m::Sample> samples) {
    return wrap_value<IterState>(ClassId::ExpSampleIter, IterState{std::move(samples), 0});
}

QL_REGISTER_CLASS(ExpSampleIter, make_sample_iter);

}  // namespace quenlith::py::exp
