// The experimental SampleSet: a sequence of samples with the set's identifier, information and timing
// records; its equality, texts and dict form.
#include "model/core/random_id.hpp"
#include "python/common/sequence.hpp"
#include "python/experimental/dict_form.hpp"
#include "python/experimental/extract.hpp"
#include "python/experimental/info_value.hpp"
#include "python/experimental/methods.hpp"
#include "python/experimental/objects.hpp"
#include "python/runtime/list_of.hpp"
#include "python/runtime/registry.hpp"

namespace quenlith::py::exp {

namespace {

// Every function in this file reads the set through this reference to the SampleSet held inside
// the Python object. A new record is made only where a new Python object is built from it.
const m::SampleSet& record(PyObject* o) { return value_of<m::SampleSet>(o); }

// A missing argument and an explicit None are treated the same. Both leave out as it was, so
// set_info=None and omitting set_info give the same empty default map.
bool extract_optional_info_map(PyObject* obj, m::InfoMap& out) {
    if (!obj || obj == Py_None) return true;
    return extract_info_map(obj, out);
}

// Appends each str-keyed entry in dict order and stops at the first value that is not a
// MeasuringTime object. dedupe_keep_last then keeps only the last value for any name that was
// appended more than once.
bool extract_run_times(PyObject* obj, m::NameMap<m::MeasuringTime>& out) {
    if (!extract_str_dict(obj, [&](std::string key, PyObject* value) {
            m::MeasuringTime t;
            if (!extract_record(value, ClassId::ExpMeasuringTime, "MeasuringTime", t)) return false;
            out.append(std::move(key), t);
            return true;
        }))
        return false;
    out.dedupe_keep_last();
    return true;
}

// Only "data" may be passed by position; the other five are keyword-only (kw_opt). Each conversion
// is wrapped in convert with its argument's name. The constructor returns nullptr at the first
// argument that fails, so no partial SampleSet is ever wrapped.
PyObject* sample_set_new(PyTypeObject*, PyObject* args, PyObject* kwargs) {
    PyObject* a[6];
    if (!parse_tuple_dict("SampleSet",
                          {opt("data"), kw_opt("set_id"), kw_opt("set_info"), kw_opt("run_info"), kw_opt("measuring_time"),
                           kw_opt("run_times")},
                          args, kwargs, a))
        return nullptr;
    m::SampleSet s;
    // A str is refused as the data sequence (kRefuseStrAsVec). Omitting data leaves an empty set,
    // and each item must convert through extract_sample.
    if (a[0] && !convert("data", [&] {
            return for_each_sequence_item(a[0], kRefuseStrAsVec, [&](PyObject* item) {
                m::Sample x;
                if (!extract_sample(item, x)) return false;
                s.data.push_back(std::move(x));
                return true;
            });
        }))
        return nullptr;
    // Each construction without set_id draws a fresh version-4 UUID, so two sets built from the
    // same data without set_id get different identifiers.
    if (!a[1]) {
        s.set_id = ::quenlith::model::new_uuid_v4();
    } else if (!convert("set_id", [&] { return extract_string(a[1], s.set_id); })) {
        return nullptr;
    }
    if (!convert("set_info", [&] { return extract_optional_info_map(a[2], s.set_info); })) return nullptr;
    if (!convert("run_info", [&] { return extract_optional_info_map(a[3], s.run_info); })) return nullptr;
    // When measuring_time is omitted, the default-constructed value in s stays. When it is given,
    // it must be a MeasuringTime object.
    if (a[4] && !convert("measuring_time", [&] {
            return extract_record(a[4], ClassId::ExpMeasuringTime, "MeasuringTime", s.measuring_time);
        }))
        return nullptr;
    if (a[5] && !convert("run_times", [&] { return extract_run_times(a[5], s.run_times); })) return nullptr;
    return sample_set_into_py(std::move(s));
}

// repr and str share one text writer; the final flag is true for repr and false for str.
PyObject* sample_set_repr(PyObject* self) {
    return text_of([&](std::string& s) { m::append_sample_set_text(s, record(self), true); });
}
PyObject* sample_set_str(PyObject* self) {
    return text_of([&](std::string& s) { m::append_sample_set_text(s, record(self), false); });
}

Py_ssize_t sample_set_len(PyObject* self) { return static_cast<Py_ssize_t>(record(self).data.size()); }

// Shared bounds check for both indexing paths. Only non-negative indices reach it, so there is no
// counting from the end: idx == size(), e.g. 3 for a 3-sample set, raises IndexError.
PyObject* item_at(PyObject* self, std::uint64_t idx) {
    const auto& data = record(self).data;
    if (idx >= data.size()) {
        PyErr_SetString(PyExc_IndexError, "SampleSet index out of range");
        return nullptr;
    }
    return sample_into_py(data[static_cast<std::size_t>(idx)]);
}

// obj[key] goes through this mp_subscript slot. The key must convert with extract_u64, and
// conversion errors are reported under the name "idx". Slices are not handled here.
PyObject* sample_set_subscript(PyObject* self, PyObject* key) {
    std::uint64_t idx;
    if (!convert("idx", [&] { return extract_u64(key, idx); })) return nullptr;
    return item_at(self, idx);
}

// The sq_item path rejects a negative i with the same OverflowError text that a negative int gives
// on unsigned conversion. Non-negative values share item_at's bounds check.
PyObject* sample_set_item(PyObject* self, Py_ssize_t i) {
    if (i < 0) {
        PyErr_SetString(PyExc_OverflowError, "can't convert negative int to unsigned");
        return nullptr;
    }
    return item_at(self, static_cast<std::uint64_t>(i));
}

// sample_iter_into_py takes its vector by value, so passing the const data builds a separate
// vector of samples. The iterator then moves samples out of that vector, never out of this set.
PyObject* sample_set_iter(PyObject* self) { return sample_iter_into_py(record(self).data); }

// Only the equality predicate m::sample_sets_equal is supplied. Which comparison operators are
// supported, and how other types are answered, is decided in record_richcompare.
PyObject* sample_set_richcompare(PyObject* self, PyObject* other, int op) {
    return record_richcompare<m::SampleSet>(self, other, op, ClassId::ExpSampleSet, &m::sample_sets_equal);
}

// Each access converts every sample again with sample_into_py. to_dict uses write_sample instead,
// which produces the dict form.
PyObject* get_data(PyObject* self, void*) {
    return list_of(record(self).data, sample_into_py);
}
PyObject* get_set_id(PyObject* self, void*) { return new_str(record(self).set_id); }
PyObject* get_set_info(PyObject* self, void*) { return info_map_into_py(record(self).set_info); }
PyObject* get_run_info(PyObject* self, void*) { return info_map_into_py(record(self).run_info); }
PyObject* get_measuring_time(PyObject* self, void*) { return measuring_time_into_py(record(self).measuring_time); }

PyObject* get_run_times(PyObject* self, void*) {
    return name_map_into_dict(record(self).run_times, [](const m::MeasuringTime& t) { return measuring_time_into_py(t); });
}

// data is built first so that a failure returns before any dict exists. The put calls
// short-circuit, so the first failure skips the rest, and Ref d drops the partly filled dict. The
// six keys are the same names read_sample_set expects, so from_dict(to_dict()) reads back every
// field.
PyObject* to_dict(PyObject* self, PyObject*) {
    const m::SampleSet& s = record(self);
    Ref data(list_of(s.data, write_sample));
    if (!data) return nullptr;
    Ref d(PyDict_New());
    if (!d || !put(d.get(), "data", data.release()) || !put(d.get(), "set_id", new_str(s.set_id)) ||
        !put(d.get(), "set_info", info_map_into_py(s.set_info)) || !put(d.get(), "run_info", info_map_into_py(s.run_info)) ||
        !put(d.get(), "measuring_time", write_measuring_time(s.measuring_time)) ||
        !put(d.get(), "run_times", name_map_into_dict(s.run_times, &write_measuring_time)))
        return nullptr;
    return d.release();
}

// The field index passed to the callback follows the order of the names list, so 0 is data and 5
// is run_times. data and run_times are reset before being filled, so reading into a used record
// replaces their contents instead of adding to them.
bool read_sample_set(PyObject* o, m::SampleSet& out) {
    return read_record(o, "PySampleSet", {"data", "set_id", "set_info", "run_info", "measuring_time", "run_times"},
                       {false, false, false, false, false, false}, [&](std::size_t field, PyObject* value) {
                           switch (field) {
                           case 0:
                               out.data.clear();
                               return read_sequence(value, [&](PyObject* item) {
                                   m::Sample x;
                                   if (!read_sample(item, x)) return false;
                                   out.data.push_back(std::move(x));
                                   return true;
                               });
                           case 1: return read_string(value, out.set_id);
                           case 2: return read_info_map(value, out.set_info);
                           case 3: return read_info_map(value, out.run_info);
                           case 4: return read_measuring_time(value, out.measuring_time);
                           // Reached only for index 5, run_times, since six names are listed.
                           // Duplicate names are collapsed to their last value, the same as in
                           // extract_run_times.
                           default:
                               out.run_times = m::NameMap<m::MeasuringTime>();
                               if (!read_str_map(value, [&](std::string key, PyObject* v) {
                                       m::MeasuringTime t;
                                       if (!read_measuring_time(v, t)) return false;
                                       out.run_times.append(std::move(key), t);
                                       return true;
                                   }))
                                   return false;
                               out.run_times.dedupe_keep_last();
                               return true;
                           }
                       });
}

// dict_argument pulls out the single dict argument, and a failure there or in read_sample_set
// returns nullptr with nothing wrapped.
PyObject* from_dict(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    PyObject* form = dict_argument(args, nargs, kwnames);
    if (!form) return nullptr;
    m::SampleSet s;
    if (!read_sample_set(form, s)) return nullptr;
    return sample_set_into_py(std::move(s));
}

// Each docstring starts with "signature\n--\n\n", the CPython convention that lets the text before
// the marker serve as __text_signature__ for inspect.
constexpr const char* kFromArrayDoc =
    "from_array(samples)\n--\n\n"
    "Builds a SampleSet from a list of dictionaries, where each entry is interpreted as a sample.\n"
    "\n"
    "Args\n"
    "-----\n"
    "- `samples`(`list[dict[str, list | numpy.ndarray]]`)";

constexpr const char* kConcatDoc =
    "concat(family)\n--\n\n"
    "Creates a single SampleSet by concatenating a list of multiple SampleSets.\n"
    "\n"
    "Args\n"
    "-----\n"
    "- `family` (`list[SampleSet]`)";

constexpr const char* kFromDictDoc =
    "from_dict(dict)\n--\n\n"
    "Converts a python dictionary into a SampleSet.\n"
    "\n"
    "This is mainly meant for dictionaries made by `to_dict`: sparse value maps must be given as\n"
    "association lists of key-value pairs.";

constexpr const char* kToDictDoc =
    "to_dict($self)\n--\n\n"
    "Converts this SampleSet into a regular python dictionary.\n"
    "\n"
    "The structure differs slightly from the attributes of the SampleSet so that it suits JSON: every\n"
    "mapping keyed by tuples becomes an association list of key-value pairs.";

constexpr const char* kFeasiblesDoc =
    "feasibles($self, epsilon=1e-8)\n--\n\n"
    "Returns a SampleSet containing only the feasible samples.\n"
    "\n"
    "Args\n"
    "-----\n"
    "- `epsilon` (`float`, optional): Tolerance threshold for constraint violations. Defaults to $1e-8$.";

constexpr const char* kSeparateDoc =
    "separate($self)\n--\n\n"
    "Splits this `SampleSet` based on the `run_id` of the samples.\n"
    "\n"
    "Returns\n"
    "--------\n"
    "- `sets` (dict[str, SampleSet]): The separated SampleSets. Keys are the run IDs.";

constexpr const char* kLowestDoc =
    "lowest($self, epsilon=1e-8)\n--\n\n"
    "Returns a list of the feasible samples which have the lowest objective value.\n"
    "\n"
    "If there are no feasible solutions, this returns an empty list.\n"
    "\n"
    "Args\n"
    "-----\n"
    "- `epsilon` (`float`, optional): Tolerance threshold. Objective values within this tolerance are\n"
    "  included, even if not exactly the minimum value. Defaults to $1e-8$.";

// Both sq_item and mp_subscript are installed. feasibles and lowest use fastcall for their
// optional epsilon, and to_dict and separate take no arguments. Only getters are registered for
// the six attributes.
ClassDef make_sample_set() {
    ClassDef d;
    d.name = "SampleSet";
    d.module = "quenlith.experimental";
    // Mirrors sample_set_new: data is positional, and everything after * is keyword-only.
    d.text_signature = "(data=..., *, set_id=..., set_info=None, run_info=None, measuring_time=..., run_times=...)";
    set_value_layout<m::SampleSet>(d);
    d.slot(Py_tp_new, reinterpret_cast<void*>(QL_ENTRY(&sample_set_new)));
    d.slot(Py_tp_str, reinterpret_cast<void*>(QL_ENTRY(&sample_set_str)));
    d.slot(Py_tp_repr, reinterpret_cast<void*>(QL_ENTRY(&sample_set_repr)));
    d.slot(Py_sq_length, reinterpret_cast<void*>(QL_ENTRY(&sample_set_len)));
    d.slot(Py_mp_subscript, reinterpret_cast<void*>(QL_ENTRY(&sample_set_subscript)));
    d.slot(Py_sq_item, reinterpret_cast<void*>(QL_ENTRY(&sample_set_item)));
    d.slot(Py_tp_iter, reinterpret_cast<void*>(QL_ENTRY(&sample_set_iter)));
    d.slot(Py_tp_richcompare, reinterpret_cast<void*>(QL_ENTRY(&sample_set_richcompare)));
    d.method(static_method("from_array", QL_ENTRY(&sample_set_from_array), kFromArrayDoc));
    d.method(static_method("concat", QL_ENTRY(&sample_set_concat), kConcatDoc));
    d.method(static_method("from_dict", QL_ENTRY(&from_dict), kFromDictDoc));
    d.method(PyMethodDef{"to_dict", QL_ENTRY(&to_dict), METH_NOARGS, kToDictDoc});
    d.fastcall_method("feasibles", QL_ENTRY(&sample_set_feasibles), kFeasiblesDoc);
    d.method(PyMethodDef{"separate", QL_ENTRY(&sample_set_separate), METH_NOARGS, kSeparateDoc});
    d.fastcall_method("lowest", QL_ENTRY(&sample_set_lowest), kLowestDoc);
    d.getter("data", QL_ENTRY(&get_data));
    d.getter("set_id", QL_ENTRY(&get_set_id));
    d.getter("set_info", QL_ENTRY(&get_set_info));
    d.getter("run_info", QL_ENTRY(&get_run_info));
    d.getter("measuring_time", QL_ENTRY(&get_measuring_time));
    d.getter("run_times", QL_ENTRY(&get_run_times));
    return d;
}

}  // namespace

// Takes the record by value; the callers in these files move their freshly built sets in.
PyObject* sample_set_into_py(m::SampleSet s) { return wrap_value<m::SampleSet>(ClassId::ExpSampleSet, std::move(s)); }

// Accepts only objects of the registered SampleSet class; concat reads each family member through
// it.
bool extract_sample_set(PyObject* obj, m::SampleSet& out) {
    return extract_record(obj, ClassId::ExpSampleSet, "SampleSet", out);
}

QL_REGISTER_CLASS(ExpSampleSet, make_sample_set);

}  // namespace quenlith::py::exp
