// The module function load_qplib: a QPLIB file read into a symbolic Problem, the dict of the values
// of its placeholders and, on request, the file's starting points and names.
#include <string>

#include "dataset/qplib/instance_data.hpp"
#include "dataset/qplib/reader.hpp"
#include "dataset/qplib/to_problem.hpp"
#include "python/dataset/load_qplib.hpp"
#include "python/dataset/qplib_instance_dict.hpp"
#include "python/problem/conversions.hpp"
#include "python/runtime/args.hpp"
#include "python/runtime/errors.hpp"
#include "python/runtime/numpy_api.hpp"
#include "python/runtime/registry.hpp"

namespace quenlith::py {

namespace {

using namespace quenlith::dataset;

// A Python bool, or a NumPy bool.
bool extract_bool(PyObject* obj, bool& out) {
    // A Python bool is answered by identity with Py_True, before anything about NumPy is looked
    // up.
    if (PyBool_Check(obj)) {
        out = obj == Py_True;
        return true;
    }
    // A NumPy bool can only exist once NumPy is loaded: never import it just to refuse a value.
    Ref name(PyUnicode_FromString("numpy"));
    if (!name) return false;
    // PyImport_GetModule only looks in sys.modules: it gives null with no error when NumPy has not
    // been imported, and null with an error set when the lookup itself fails, which the next line
    // tells apart.
    Ref numpy(PyImport_GetModule(name.get()));
    if (!numpy && PyErr_Occurred()) return false;
    if (numpy) {
        // NumPy's C API is made ready only once NumPy is known to be loaded, and it must be ready
        // before PyArray_IsScalar can be used.
        if (!ensure_numpy()) return false;
        if (PyArray_IsScalar(obj, Bool)) {
            // PyObject_IsTrue gives -1 on error, so only 1 counts as true.
            const int truth = PyObject_IsTrue(obj);
            if (truth < 0) return false;
            out = truth == 1;
            return true;
        }
    }
    // Reached by every other object, including any non-bool when NumPy was never imported; the
    // error names PyBool as the expected type.
    raise_downcast(obj, "PyBool");
    return false;
}

// A new dict from the entries' int keys to the values that `value` makes of them.
template <class Entries, class Key, class Value>
PyObject* index_dict(const Entries& entries, Key key_of, Value value_of) {
    // On any failure the partly filled dict is released by its Ref, and nullptr is returned with
    // the creator's exception set. A repeated key keeps the value of its last entry.
    Ref dict(PyDict_New());
    if (!dict) return nullptr;
    for (const auto& e : entries) {
        Ref key(PyLong_FromUnsignedLongLong(key_of(e)));
        Ref v(value_of(e));
        if (!key || !v || PyDict_SetItem(dict.get(), key.get(), v.get()) < 0) return nullptr;
    }
    return dict.release();
}

// Each entry becomes index to float: an entry with index 3 and value 0.5 gives {3: 0.5}.
PyObject* values_dict(const QplibLinearMap& map) {
    return index_dict(map, [](const QplibLinearEntry& e) { return e.index; },
                      [](const QplibLinearEntry& e) { return PyFloat_FromDouble(e.value); });
}

PyObject* names_dict(const QplibNameMap& map) {
    // The entries are pairs of index and name, turned into int keys and str values.
    return index_dict(map, [](const auto& e) { return e.first; }, [](const auto& e) { return new_str(e.second); });
}

// The file's final sections, as read: keys are the instance's 0-based indices.
PyObject* extra_data_dict(const QplibInstance& in) {
    Ref dict(PyDict_New());
    if (!dict) return nullptr;
    // `insert` takes the new reference it is given and releases it through its Ref; a null value,
    // from a failed creation, gives false with that exception still set.
    auto insert = [&](const char* key, PyObject* value) {
        Ref v(value);
        return v && PyDict_SetItemString(dict.get(), key, v.get()) == 0;
    };
    // The chain stops at the first failure, so none of the later values is created.
    if (!insert("default_starting_x", PyFloat_FromDouble(in.default_starting_x)) ||
        !insert("starting_x", values_dict(in.starting_x)) ||
        !insert("default_starting_y", PyFloat_FromDouble(in.default_starting_y)) ||
        !insert("starting_y", values_dict(in.starting_y)) ||
        !insert("default_starting_z", PyFloat_FromDouble(in.default_starting_z)) ||
        !insert("starting_z", values_dict(in.starting_z)) || !insert("var_names", names_dict(in.var_names)) ||
        !insert("constr_names", names_dict(in.constr_names)))
        return nullptr;
    return dict.release();
}

}  // namespace

PyObject* load_qplib_tuple(const std::string& path, bool clamp_bounds, bool load_extra_data) {
    auto file = open_qplib_file(path);
    if (!file.ok()) return raise_error(file.error());
    auto parsed = qplib_parse(std::move(file).value());
    if (!parsed.ok()) return raise_error(parsed.error());
    // A reference into the parse result: the clamping below changes the instance in place, and the
    // extra data later reads the same instance.
    QplibInstance& instance = parsed.value();

    // load_qplib passes true here and Qplib.load passes false, so only the module function turns
    // bounds that reach the file's infinity into infinities.
    if (clamp_bounds) {
        clamp_lower_to_infinity(instance.var_lower, instance.infinity);
        clamp_upper_to_infinity(instance.var_upper, instance.infinity);
        clamp_lower_to_infinity(instance.constraint_lower_values, instance.infinity);
        clamp_upper_to_infinity(instance.constraint_upper_values, instance.infinity);
    }

    // The data is built after the clamping, so the Problem and the instance-data dict both see the
    // clamped bounds.
    const QplibInstanceData data = build_qplib_instance_data(instance);
    model::Result<model::Problem> problem = qplib_to_problem(data);
    if (!problem.ok()) return raise_error(problem.error());
    Ref instance_data(qplib_instance_data_to_dict(data));
    if (!instance_data) return nullptr;
    Ref extra;
    if (load_extra_data) {
        extra = Ref(extra_data_dict(instance));
        if (!extra) return nullptr;
    }
    // The Problem is moved into its Python object last. If a dict built above fails, the Problem
    // is simply dropped.
    Ref problem_object(problem_into_py(std::move(problem).value()));
    if (!problem_object) return nullptr;
    // PyTuple_Pack takes its own references to the items, so the Refs still release theirs.
    if (!load_extra_data) return PyTuple_Pack(2, problem_object.get(), instance_data.get());
    return PyTuple_Pack(3, problem_object.get(), instance_data.get(), extra.get());
}

// Qplib's loader, with no clamping and no extra data, so it always returns a 2-tuple.
PyObject* load_qplib_as_in_file(const std::string& path) { return load_qplib_tuple(path, false, false); }

namespace {

PyObject* fn_load_qplib(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    PyObject* a[2];
    if (!parse_fastcall("load_qplib", {req("path"), opt("load_extra_data")}, args, nargs, kwnames, a))
        return nullptr;
    // Both arguments are checked before the path is encoded.
    if (!PyUnicode_Check(a[0])) {
        // A path that is not a str is refused, with the argument name added, before
        // `load_extra_data` is converted.
        raise_downcast(a[0], "PyString");
        prefix_argument_error("path");
        return nullptr;
    }
    // An omitted `load_extra_data` leaves a[1] null and keeps this false.
    bool load_extra_data = false;
    if (a[1] && !convert_arg("load_extra_data", [&] { return extract_bool(a[1], load_extra_data); }))
        return nullptr;
    std::string path;
    if (!extract_string(a[0], path)) return nullptr;

    return load_qplib_tuple(path, true, load_extra_data);
}

// The docstring's first line, ended by "--" and a blank line, gives Python the function's text
// signature.
PyMethodDef load_qplib_def = {
    "load_qplib", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)(void)>(QL_ENTRY(&fn_load_qplib))),
    METH_FASTCALL | METH_KEYWORDS,
    "load_qplib(path, load_extra_data=False)\n--\n\n"
    "Load a file in QPLIB format to generate a `Problem` object and a\n"
    "corresponding instance data dictionary.\n"
    "\n"
    "Note regarding the final sections of qplib files:\n"
    "- starting points of x, y (lagrange multipliers), z (dual variables)\n"
    "- variable names and constraint names\n"
    "\n"
    "These are not directly supported by quenlith and not linked to the\n"
    "Problem object, and are thus not part of the instance data. With the\n"
    "optional argument `load_extra_data=True`, these final sections of the qplib\n"
    "file are parsed and returned alongisde the problem.\n"
    "\n"
    "The `extra_data` dictionary is provided effectively raw, just as it is in\n"
    "the file, with entries being dictionaries keyed by variable/constraint\n"
    "indices. These are provided as-is, and do not match the rest the indices\n"
    "seen in `instance_data`.\n"
    "\n"
    "Args\n"
    "-----\n"
    "- `load_extra_data`(`bool`)\n"
    "\n"
    "Returns\n"
    "----\n"
    "- (`problem`, `instance_data)`: a `Problem` and a dictionary generated from\n"
    "the parsed file.\n"
    "\n"
    "or\n"
    "\n"
    "- (`problem`, `instance_data`, `extra_data`): if `load_extra_data`; the\n"
    "additional dictionary holds information on starting points, variable names\n"
    "and constraint names, as defined in the file.",
};

}  // namespace

QL_REGISTER_FUNCTION(load_qplib, &load_qplib_def);

}  // namespace quenlith::py
