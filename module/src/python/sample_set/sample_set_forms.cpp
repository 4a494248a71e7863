// The dict and JSON forms of the SampleSet class.
#include "python/runtime/args.hpp"
#include "python/sample_set/classic.hpp"
#include "python/sample_set/dict_forms.hpp"
#include "python/sample_set/embedded_code.hpp"
#include "python/sample_set/read_values.hpp"
#include "python/sample_set/sample_set_parts.hpp"
#include "python/sample_set/value_class.hpp"

namespace quenlith::py {

using namespace quenlith::model;

namespace {

using Held = SampleSetHeld;
using Read = Reading<Held>;

// The dict carries the held metadata dict itself, not a copy, so changing result["metadata"]
// changes the set's metadata.
PyObject* to_dict_of(const Held& h) {
    Ref record(record_to_dict(h.value.record));
    if (!record) return nullptr;
    Ref evaluation(evaluation_to_dict(h.value.evaluation));
    if (!evaluation) return nullptr;
    Ref times(measuring_time_to_dict(h.value.measuring_time));
    if (!times) return nullptr;
    Ref metadata = held_metadata(h);
    Ref dict(PyDict_New());
    // A failed held_metadata or PyDict_New is caught here with the first insertion, and the
    // earlier Refs drop their parts.
    if (!metadata || !dict || PyDict_SetItemString(dict.get(), "record", record.get()) < 0 ||
        PyDict_SetItemString(dict.get(), "evaluation", evaluation.get()) < 0 ||
        PyDict_SetItemString(dict.get(), "measuring_time", times.get()) < 0 ||
        PyDict_SetItemString(dict.get(), "metadata", metadata.get()) < 0)
        return nullptr;
    return dict.release();
}

PyObject* to_dict(PyObject* self, PyObject*) { return to_dict_of(*Read(self)); }

// The value under a required key: ValueError when absent, TypeError when not a dict.
Ref required_dict(PyObject* dict, const char* key) {
    bool failed = false;
    Ref v = dict_lookup(dict, key, failed);
    if (failed) return Ref();
    if (!v) {
        PyErr_Format(PyExc_ValueError, "the key '%s' is not included in the dict", key);
        return Ref();
    }
    if (!PyDict_Check(v.get())) {
        PyErr_Format(PyExc_TypeError, "the value of the key '%s' is not dict", key);
        return Ref();
    }
    return v;
}

// record, evaluation and measuring_time are required dicts; metadata is optional but must be a
// dict when present. A record given as {} becomes an empty sparse record.
PyObject* sample_set_from_dict(PyObject* dict, bool nested_lists) {
    SampleSet v;
    Ref record = required_dict(dict, "record");
    if (!record || !record_from_dict(record.get(), v.record, nested_lists)) return nullptr;
    Ref evaluation = required_dict(dict, "evaluation");
    if (!evaluation || !evaluation_from_dict(evaluation.get(), v.evaluation)) return nullptr;
    Ref times = required_dict(dict, "measuring_time");
    if (!times || !measuring_time_from_dict(times.get(), v.measuring_time)) return nullptr;
    bool failed = false;
    Ref metadata = dict_lookup(dict, "metadata", failed);
    if (failed) return nullptr;
    if (!metadata) {
        metadata = Ref(PyDict_New());
        if (!metadata) return nullptr;
    } else if (!PyDict_Check(metadata.get())) {
        PyErr_SetString(PyExc_TypeError, "the value of the key 'metadata' is not dict");
        return nullptr;
    }
    // A metadata dict found in the input is shared by the new set, not copied.
    return sample_set_into_py(std::move(v), metadata.get());
}

PyObject* from_dict(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    PyObject* a[1];
    if (!parse_fastcall("from_dict", {req("dict")}, args, nargs, kwnames, a)) return nullptr;
    if (!convert_arg("dict", [&] { return check_dict(a[0]); })) return nullptr;
    return sample_set_from_dict(a[0], false);
}

// OPT_SERIALIZE_NUMPY writes numpy arrays directly; default turns any other ndarray it is handed
// into a list, and every other object is returned unchanged.
constexpr const char* kDumpModule =
    "import orjson\n"
    "import numpy as np\n"
    "\n"
    "def default(obj):\n"
    "    if isinstance(obj, np.ndarray):\n"
    "        return obj.tolist()\n"
    "    return obj\n"
    "\n"
    "def dump(obj):\n"
    "    return orjson.dumps(obj, default=default, option=orjson.OPT_SERIALIZE_NUMPY).decode(\"utf-8\")\n";

constexpr const char* kLoadModule =
    "import orjson\n"
    "\n"
    "def load(obj):\n"
    "    return orjson.loads(obj)\n";

// The dump function is fetched before the reader is taken, and the reader's scope ends before
// Python serialization runs.
PyObject* to_json(PyObject* self, PyObject*) {
    Ref dump(embedded_function(kDumpModule, "dump"));
    if (!dump) return nullptr;
    Ref dict;
    {
        Read s(self);
        dict = Ref(to_dict_of(*s));
    }
    if (!dict) return nullptr;
    Ref text(PyObject_CallOneArg(dump.get(), dict.get()));
    if (!text) return nullptr;
    // dump decodes the orjson bytes into str; the check still rejects any other result type.
    if (!PyUnicode_Check(text.get())) return raise_downcast(text.get(), "PyString");
    return text.release();
}

PyObject* from_json(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    PyObject* a[1];
    if (!parse_fastcall("from_json", {req("json")}, args, nargs, kwnames, a)) return nullptr;
    // raise_downcast sets a TypeError and its null result counts as false, so only a str or a str
    // subclass passes.
    if (!convert_arg("json", [&] { return PyUnicode_Check(a[0]) || raise_downcast(a[0], "PyString"); })) return nullptr;
    Ref load(embedded_function(kLoadModule, "load"));
    if (!load) return nullptr;
    Ref text(PyUnicode_FromObject(a[0]));  // a new str, also for a str subclass
    if (!text) return nullptr;
    Ref dict(PyObject_CallOneArg(load.get(), text.get()));
    if (!dict) return nullptr;
    if (!PyDict_Check(dict.get())) return raise_downcast(dict.get(), "PyDict");
    // JSON holds dense arrays as nested lists: they are read back as arrays.
    return sample_set_from_dict(dict.get(), true);
}

}  // namespace

void add_sample_set_forms(ClassDef& d) {
    noargs_method(d, "to_dict", QL_ENTRY(&to_dict),
                  "to_dict($self)\n--\n\nConvert into a dict.\n\nReturns\n--------\n"
                  "`dict`: A dict whose keys are name of the `SampleSet`'s fields.\n");
    static_method(d, "from_dict", QL_ENTRY(&from_dict),
                  "from_dict(dict)\n--\n\nCreate a `SampleSet` object from the given dict.\n\n"
                  "Keys that are not names of the fields are ignored.\n\n"
                  "Returns\n--------\n`SampleSet`: A new `SampleSet` object.\n");
    noargs_method(d, "to_json", QL_ENTRY(&to_json),
                  "to_json($self)\n--\n\nSerialize the `SampleSet` object into a JSON string.\n\n"
                  "Note\n-----\nA numpy array is converted into a list.\n");
    static_method(d, "from_json", QL_ENTRY(&from_json),
                  "from_json(json)\n--\n\nCreate a `SampleSet` object from the JSON string.\n");
}

}  // namespace quenlith::py
