// The feasibility filters of the SampleSet class.
#include <string>

#include "python/runtime/args.hpp"
#include "python/runtime/errors.hpp"
#include "python/sample_set/classic.hpp"
#include "python/sample_set/sample_set_parts.hpp"
#include "python/sample_set/value_class.hpp"

namespace quenlith::py {

using namespace quenlith::model;

namespace {

using Held = SampleSetHeld;
using Read = Reading<Held>;

// Both arguments are optional; the defaults are set after parsing, so lowest(atol=0.1) runs with
// rtol 1e-5 and atol 0.1. Returns false with an error set on a bad argument.
bool tolerances(const char* fname, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames, double& rtol,
                double& atol) {
    PyObject* a[2];
    if (!parse_fastcall(fname, {opt("rtol"), opt("atol")}, args, nargs, kwnames, a)) return false;
    rtol = 1e-5;
    atol = 1e-8;
    auto to_double = [](PyObject* o, double& out) {
        const double v = PyFloat_AsDouble(o);
        // -1.0 is also a valid float, so it is a failure only with an error pending; rtol=-1.0 is
        // accepted as it stands.
        if (v == -1.0 && PyErr_Occurred()) return false;
        out = v;
        return true;
    };
    if (a[0] && !convert_arg("rtol", [&] { return to_double(a[0], rtol); })) return false;
    if (a[1] && !convert_arg("atol", [&] { return to_double(a[1], atol); })) return false;
    return true;
}

// The selected samples as a new SampleSet sharing the metadata of `self`.
PyObject* selected(PyObject* self, Result<SampleSet> samples) {
    // An error from the selection is raised; otherwise the new set shares this set's metadata
    // dict.
    if (!samples) return raise_error(samples.error());
    return sample_set_into_py(std::move(samples).value(), held_metadata(*Read(self)).get());
}

PyObject* feasible(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    double rtol, atol;
    if (!tolerances("feasible", args, nargs, kwnames, rtol, atol)) return nullptr;
    return selected(self, feasible_samples(Read(self)->value, rtol, atol));
}

PyObject* infeasible(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    double rtol, atol;
    if (!tolerances("infeasible", args, nargs, kwnames, rtol, atol)) return nullptr;
    // The trailing true asks feasible_samples for the complement, the samples that fail the
    // feasibility test.
    return selected(self, feasible_samples(Read(self)->value, rtol, atol, true));
}

PyObject* lowest(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    double rtol, atol;
    if (!tolerances("lowest", args, nargs, kwnames, rtol, atol)) return nullptr;
    Read s(self);
    // Positions are chosen from the evaluation alone; select_samples then builds the new set from
    // the samples at those positions.
    auto positions = lowest_samples(s->value.evaluation, rtol, atol);
    if (!positions) return raise_error(positions.error());
    return sample_set_into_py(select_samples(s->value, positions.value()), held_metadata(*s).get());
}

constexpr const char* kToleranceArgs =
    "Args\n"
    "-----\n"
    "- `rtol` (`float`): The relative tolerance. Defaults to 1e-5.\n"
    "- `atol` (`float`): The absolute tolerance. Defaults to 1e-8.\n"
    "\n";

// By this rule with the default tolerances, v = 1e-9 gives 1e-9 <= 1e-8 + 1e-5 * 1e-9 and counts
// as feasible, while v = 1e-3 does not.
constexpr const char* kFeasibleNote =
    "Note\n-----\nA sample is feasible when its total violation v satisfies "
    "$|0 - v| \\\\leq \\\\mathrm{atol} + \\\\mathrm{rtol} \\\\cdot |v|$.\n";

}  // namespace

void add_sample_set_filters(ClassDef& d) {
    // The docstrings are function-local statics, so each c_str pointer stays valid for the rest of
    // the program after registration.
    static const std::string feasible_doc =
        std::string("feasible($self, rtol=1e-5, atol=1e-8)\n--\n\nReturn a `SampleSet` with only feasible solutions.\n\n") +
        "If there is no feasible solution, the record and the evaluation of the result are empty.\n\n" +
        kToleranceArgs + "Returns\n--------\n`SampleSet`: A SampleSet object with only feasible solutions.\n\n" +
        kFeasibleNote;
    static const std::string infeasible_doc =
        std::string("infeasible($self, rtol=1e-5, atol=1e-8)\n--\n\nReturn a `SampleSet` with only infeasible solutions.\n\n") +
        "If there is no infeasible solution, the record and the evaluation of the result are empty.\n\n" +
        kToleranceArgs + "Returns\n--------\n`SampleSet`: A SampleSet object with only infeasible solutions.\n\n" +
        "Note\n-----\nA sample is infeasible when its total violation v satisfies "
        "$|0 - v| > \\\\mathrm{atol} + \\\\mathrm{rtol} \\\\cdot |v|$.\n";
    static const std::string lowest_doc =
        std::string("lowest($self, rtol=1e-5, atol=1e-8)\n--\n\n") +
        "Return a `SampleSet` with feasible solutions which has the lowest objective.\n\n" +
        "If there is no feasible solution, the record and the evaluation of the result are empty.\n\n" +
        kToleranceArgs + "Returns\n--------\n`SampleSet`: A SampleSet object with the lowest feasible solutions.\n\n" +
        kFeasibleNote;
    d.fastcall_method("feasible", QL_ENTRY(&feasible), feasible_doc.c_str());
    d.fastcall_method("infeasible", QL_ENTRY(&infeasible), infeasible_doc.c_str());
    d.fastcall_method("lowest", QL_ENTRY(&lowest), lowest_doc.c_str());
}

}  // namespace quenlith::py
