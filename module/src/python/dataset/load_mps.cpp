// The module function load_mps: an MPS file (gzip-compressed or plain) as a symbolic Problem and the
// instance-data dict that gives its placeholders their values.
#include <optional>

#include "dataset/mps/reader.hpp"
#include "dataset/mps/to_problem.hpp"
#include "python/dataset/load_mps.hpp"
#include "python/dataset/mps_instance_data.hpp"
#include "python/problem/conversions.hpp"
#include "python/runtime/args.hpp"
#include "python/runtime/errors.hpp"
#include "python/runtime/registry.hpp"

namespace quenlith::py {

using namespace quenlith::dataset::mps;

PyObject* load_mps_tuple(const std::string& path) {
    std::optional<MpsInstanceData> data;
    {
        // The file and the name-keyed record are released before the conversions start.
        MpsReadResult read = parse_mps_file(path);
        if (!read.ok()) return raise_error(read.error());
        data = build_mps_instance_data(read.value());
    }
    model::Result<model::Problem> problem = mps_to_problem(*data);
    if (!problem.ok()) return raise_error(problem.error());
    Ref dict(mps_instance_data_to_dict(*data));
    if (!dict) return nullptr;
    data.reset();
    Ref problem_obj(problem_into_py(std::move(problem).value()));
    if (!problem_obj) return nullptr;
    return PyTuple_Pack(2, problem_obj.get(), dict.get());
}

namespace {

PyObject* fn_load_mps(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    PyObject* a[1];
    if (!parse_fastcall("load_mps", {req("path")}, args, nargs, kwnames, a)) return nullptr;
    std::string path;
    if (!convert_arg("path", [&] { return extract_string(a[0], path); })) return nullptr;
    return load_mps_tuple(path);
}

PyMethodDef load_mps_def = {
    "load_mps", (PyCFunction)(void (*)(void))QL_ENTRY(&fn_load_mps), METH_FASTCALL | METH_KEYWORDS,
    "load_mps(path)\n--\n\nLoad a MPS file as a set of `Problem` and dictionary for instance data"};

}  // namespace

QL_REGISTER_FUNCTION(load_mps, &load_mps_def);

}  // namespace quenlith::py
