// SampleSet.feasibles, .lowest, .separate and SampleSet.concat: new results derived from sets, each
// built from copies.
#include "python/common/sequence.hpp"
#include "python/experimental/extract.hpp"
#include "python/experimental/methods.hpp"
#include "python/experimental/objects.hpp"
#include "python/runtime/list_of.hpp"
#include "python/runtime/registry.hpp"

namespace quenlith::py::exp {

namespace {

const m::SampleSet& record(PyObject* o) { return value_of<m::SampleSet>(o); }

// epsilon is set to 1e-8 before the optional argument is read. feasibles() therefore uses 1e-8,
// while feasibles(epsilon=0.1) overwrites it with 0.1.
bool parse_epsilon(const char* fname, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames, double& epsilon) {
    PyObject* a[1];
    if (!parse_fastcall(fname, {opt("epsilon")}, args, nargs, kwnames, a)) return false;
    epsilon = 1e-8;
    return !a[0] || convert("epsilon", [&] { return extract_f64(a[0], epsilon); });
}

}  // namespace

PyObject* sample_set_feasibles(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    double epsilon;
    if (!parse_epsilon("feasibles", args, nargs, kwnames, epsilon)) return nullptr;
    // The result wraps a new SampleSet built by m::feasible_samples, not a view of this one.
    return sample_set_into_py(m::feasible_samples(record(self), epsilon));
}

PyObject* sample_set_lowest(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    double epsilon;
    if (!parse_epsilon("lowest", args, nargs, kwnames, epsilon)) return nullptr;
    const m::SampleSet& s = record(self);
    // lowest_samples returns positions in s.data rather than samples. Each kept index k is
    // converted from s.data[k], and an empty index vector gives an empty list.
    std::vector<std::size_t> kept = m::lowest_samples(s, epsilon);
    return list_of(kept, [&](std::size_t k) { return sample_into_py(s.data[k]); });
}

PyObject* sample_set_separate(PyObject* self, PyObject*) {
    m::NameMap<m::SampleSet> groups = m::separate_by_run(record(self));
    // Produces one SampleSet per run key, returned as a dict keyed by those names.
    return name_map_into_dict(groups, [](const m::SampleSet& g) { return sample_set_into_py(g); });
}

// family must be a non-str sequence whose items are all SampleSet objects. The extracted sets are
// moved into concat_sample_sets.
PyObject* sample_set_concat(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    PyObject* a[1];
    if (!parse_fastcall("concat", {req("family")}, args, nargs, kwnames, a)) return nullptr;
    std::vector<m::SampleSet> family;
    if (!convert("family", [&] {
            return for_each_sequence_item(a[0], kRefuseStrAsVec, [&](PyObject* item) {
                m::SampleSet s;
                if (!extract_sample_set(item, s)) return false;
                family.push_back(std::move(s));
                return true;
            });
        }))
        return nullptr;
    return sample_set_into_py(m::concat_sample_sets(std::move(family)));
}

}  // namespace quenlith::py::exp
