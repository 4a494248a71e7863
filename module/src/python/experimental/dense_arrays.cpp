// Samples from dense arrays and back: Sample.from_dense_arrays, SampleSet.from_array and
// Sample.to_dense. Each input value is a float64 NumPy array or a (nested) list that numpy.array turns
// into one.
#include <algorithm>
#include <vector>

#include "model/core/random_id.hpp"
#include "python/common/sequence.hpp"
#include "python/experimental/dense_array.hpp"
#include "python/experimental/extract.hpp"
#include "python/experimental/info_value.hpp"
#include "python/experimental/methods.hpp"
#include "python/experimental/objects.hpp"
#include "python/runtime/errors.hpp"
#include "python/runtime/numpy_api.hpp"
#include "python/runtime/registry.hpp"

namespace quenlith::py::exp {

namespace {

// One dense input value: a float64 array, or a list still to be turned into one.
struct ArrayInput {
    // The key the array came under, which becomes the variable's name.
    std::string name;
    // A borrowed reference taken from the input, held until the sample is built.
    Ref value;
    // When true, value is a list that build_sample still has to pass through numpy.array.
    bool is_list = false;
};
using ArrayMap = std::vector<ArrayInput>;
using VarTypes = m::NameMap<m::VarType>;

// "TypeError: <text>, caused by TypeError: <text>" for a variant's failure and its cause.
std::string variant_failure(PyObject* value, const char* field, const char* target) {
    // The text of one variant's failure, built from the value's type name, the variant's field and
    // the target type.
    std::string text = std::string("TypeError: failed to extract field ") + field + ".0, caused by TypeError: '";
    text += Py_TYPE(value)->tp_name;
    text += "' object cannot be converted to '";
    text += target;
    text += "'";
    return text;
}

// Raises one TypeError that names both variants tried. It returns false so that a caller can
// return the result directly.
bool fail_union(PyObject* value) {
    std::string message = "failed to extract enum ArrayUnion ('NdArray | List')";
    message += "\n- variant NdArray (NdArray): " + variant_failure(value, "ArrayUnion::NdArray", "PyArray<T, D>");
    message += "\n- variant List (List): " + variant_failure(value, "ArrayUnion::List", "PyList");
    set_error(PyExc_TypeError, message);
    return false;
}

// Collects every entry before any conversion, so a wrong type anywhere is reported before
// numpy.array runs on any list. A NumPy array of another dtype, such as int64, is neither case and
// fails here. The reserve is only a size hint, taken for real dicts.
bool extract_array_map(PyObject* obj, ArrayMap& out) {
    out.clear();
    if (PyDict_Check(obj)) out.reserve(static_cast<std::size_t>(PyDict_GET_SIZE(obj)));
    return extract_str_dict(obj, [&](std::string key, PyObject* value) {
        int is_array = is_float64_array(value);
        if (is_array < 0) return false;
        if (!is_array && !PyList_Check(value)) return fail_union(value);
        // is_list is the negation of is_array, so a float64 array is kept as it is.
        out.push_back(ArrayInput{std::move(key), Ref::borrow(value), !is_array});
        return true;
    });
}

// numpy.array(list), which must come back as a float64 array.
Ref list_to_array(PyObject* list) {
    // Imports numpy through Python on each call and calls numpy.array with the list as its only
    // argument.
    Ref numpy(PyImport_ImportModule("numpy"));
    if (!numpy) return Ref();
    Ref array_fn(PyObject_GetAttrString(numpy.get(), "array"));
    if (!array_fn) return Ref();
    Ref array(PyObject_CallOneArg(array_fn.get(), list));
    if (!array) return Ref();
    int is_array = is_float64_array(array.get());
    if (is_array < 0) return Ref();
    // Only a float64 result is accepted as it is.
    if (is_array) return array;
    // numpy.array returned something other than an array, so a downcast TypeError is raised.
    if (!PyArray_Check(array.get())) {
        raise_downcast(array.get(), "PyArray<T, D>");
        return Ref();
    }
    // Any other dtype raises a TypeError naming it. For example, a list of ints gives an integer
    // dtype, and the list is refused rather than cast.
    Ref dtype(PyObject_Str(reinterpret_cast<PyObject*>(PyArray_DESCR(reinterpret_cast<PyArrayObject*>(array.get())))));
    if (!dtype) return Ref();
    PyErr_Format(PyExc_TypeError, "type mismatch:\n from=%U, to=float64", dtype.get());
    return Ref();
}

// Resets out, then adds one variable per input in input order. On failure out may be partly
// filled, and the callers throw it away.
bool build_sample(const ArrayMap& arrays, std::string run_id, const VarTypes* var_types, m::InfoMap run_info,
                  m::Sample& out) {
    out = m::Sample();
    out.run_id = std::move(run_id);
    out.run_info = std::move(run_info);
    out.var_values.reserve(arrays.size());
    for (const ArrayInput& input : arrays) {
        // A list is converted here, one input at a time.
        Ref array = input.is_list ? list_to_array(input.value.get()) : input.value;
        if (!array) return false;
        // The type is Continuous unless var_types is given and has this name.
        m::VarType t = m::VarType::Continuous;
        if (var_types) {
            if (const m::VarType* found = var_types->find(input.name)) t = *found;
        }
        m::VarValue v;
        if (!var_value_from_array(array.get(), input.name, t, v)) return false;
        out.var_values.append(input.name, std::move(v));
    }
    return true;
}

// Each value must be an instance of the experimental VarType class. If a name occurs more than
// once, dedupe_keep_last keeps the type given last.
bool extract_var_types(PyObject* obj, VarTypes& out) {
    if (!extract_str_dict(obj, [&](std::string key, PyObject* value) {
            if (!is_instance(value, ClassId::ExpVarType)) {
                raise_downcast(value, "VarType");
                return false;
            }
            m::VarType t;
            if (!extract_var_type(value, t)) return false;
            out.append(std::move(key), t);
            return true;
        }))
        return false;
    out.dedupe_keep_last();
    return true;
}

}  // namespace

// Only "dict" is required. An omitted argument leaves its slot null.
PyObject* sample_from_dense_arrays(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    PyObject* a[5];
    if (!parse_fastcall("from_dense_arrays",
                        {req("dict"), opt("num_occurrences"), opt("var_types"), opt("run_id"), opt("meta_info")}, args,
                        nargs, kwnames, a))
        return nullptr;
    ArrayMap arrays;
    if (!convert("dict", [&] { return extract_array_map(a[0], arrays); })) return nullptr;
    std::uint64_t num_occurrences;
    // num_occurrences is converted even when it is omitted, so extract_num_occurrences handles the
    // null slot.
    if (!convert("num_occurrences", [&] { return extract_num_occurrences(a[1], num_occurrences); })) return nullptr;
    VarTypes var_types;
    // None counts the same as an omitted var_types.
    const bool has_var_types = a[2] && a[2] != Py_None;
    if (has_var_types && !convert("var_types", [&] { return extract_var_types(a[2], var_types); })) return nullptr;
    std::string run_id;
    const bool fresh_id = !a[3] || a[3] == Py_None;
    if (!fresh_id && !convert("run_id", [&] { return extract_string(a[3], run_id); })) return nullptr;
    m::InfoMap meta_info;
    if (a[4] && a[4] != Py_None && !convert("meta_info", [&] { return extract_info_map(a[4], meta_info); }))
        return nullptr;
    // The fresh id is drawn only after every argument has converted.
    if (fresh_id) run_id = ::quenlith::model::new_uuid_v4();
    m::Sample s;
    if (!build_sample(arrays, std::move(run_id), has_var_types ? &var_types : nullptr, std::move(meta_info), s))
        return nullptr;
    // Set after build_sample, because build_sample resets the sample.
    s.num_occurrences = num_occurrences;
    return sample_into_py(std::move(s));
}

// Takes a sequence of array maps, with a str refused as a sequence. Each item is checked before
// any sample is built.
PyObject* sample_set_from_array(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    PyObject* a[1];
    if (!parse_fastcall("from_array", {req("samples")}, args, nargs, kwnames, a)) return nullptr;
    std::vector<ArrayMap> inputs;
    if (!convert("samples", [&] {
            std::size_t n;
            if (!reservation_for(a[0], n)) return false;
            inputs.reserve(n);
            return for_each_sequence_item(a[0], kRefuseStrAsVec, [&](PyObject* item) {
                ArrayMap arrays;
                if (!extract_array_map(item, arrays)) return false;
                inputs.push_back(std::move(arrays));
                return true;
            });
        }))
        return nullptr;
    // Every sample in the set shares this one run id.
    const std::string run_id = ::quenlith::model::new_uuid_v4();
    m::SampleSet set = m::new_empty_sample_set();
    set.data.reserve(inputs.size());
    for (const ArrayMap& arrays : inputs) {
        m::Sample s;
        // No type map is given, so every variable is Continuous, and run_info is empty.
        if (!build_sample(arrays, run_id, nullptr, m::InfoMap(), s)) return nullptr;
        set.data.push_back(std::move(s));
    }
    return sample_set_into_py(std::move(set));
}

// Maps each variable name to a new dense float64 array through var_value_to_array.
PyObject* sample_to_dense(PyObject* self, PyObject*) {
    return name_map_into_dict(value_of<m::Sample>(self).var_values, &var_value_to_array);
}

}  // namespace quenlith::py::exp
