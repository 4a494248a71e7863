// The Python class Record: the samples of a classic sample set, dense or sparse.
#include "model/sample_set/solution_conversion.hpp"
#include "python/runtime/args.hpp"
#include "python/runtime/errors.hpp"
#include "python/sample_set/classic.hpp"
#include "python/sample_set/dict_forms.hpp"
#include "python/sample_set/pandas_tables.hpp"
#include "python/sample_set/read_solution.hpp"
#include "python/sample_set/read_values.hpp"
#include "python/sample_set/value_class.hpp"
#include "python/sample_set/write_values.hpp"

namespace quenlith::py {

using namespace quenlith::model;

// Shared with the sample set's dict form.
PyObject* record_to_dict(const Record& r) {
    // Each part is converted before the dict exists, so a failed conversion returns nullptr with
    // the Python error already set; the Ref holders drop whatever was already created on each
    // early return.
    Ref solution(solution_into_py(r.solution));
    if (!solution) return nullptr;
    Ref counts(u64_list_into_py(r.num_occurrences));
    if (!counts) return nullptr;
    Ref dict(PyDict_New());
    // PyDict_SetItemString takes its own reference to each value, so the Refs still drop theirs on
    // return; a negative result means the insertion failed with an error set.
    if (!dict || PyDict_SetItemString(dict.get(), "solution", solution.get()) < 0 ||
        PyDict_SetItemString(dict.get(), "num_occurrences", counts.get()) < 0)
        return nullptr;
    // release hands the one owned reference of the finished dict to the caller.
    return dict.release();
}

// Fills out from the optional keys "solution" and "num_occurrences"; no other key is read. On
// failure it returns false with a Python error set, and out may already be partly overwritten.
// nested_lists is passed to extract_solution; the SampleSet JSON path sets it so that dense arrays
// stored as nested lists are read back.
bool record_from_dict(PyObject* dict, Record& out, bool nested_lists) {
    bool failed = false;
    // dict_lookup separates a lookup error (failed set) from an absent key (null Ref, failed still
    // false); only the first is an error.
    Ref solution = dict_lookup(dict, "solution", failed);
    if (failed) return false;
    if (solution) {
        if (!extract_solution(solution.get(), out.solution, nested_lists)) return false;
    } else {
        // An absent "solution" is not an error: for example the dict {} yields a record with an
        // empty sparse solution and an empty count list.
        out.solution = SparseSolution{};
    }
    Ref counts = dict_lookup(dict, "num_occurrences", failed);
    if (failed) return false;
    // Cleared first so that an absent key leaves an empty list instead of whatever out already
    // held.
    out.num_occurrences.clear();
    if (counts && !extract_u64_list(counts.get(), out.num_occurrences)) return false;
    return true;
}

namespace {

using RecordCell = Cell<Record>;

// Both arguments are required, by position or keyword. They are converted into a local Record
// before tp_alloc, so a bad argument raises without an object being created.
PyObject* record_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
    PyObject* a[2];
    if (!parse_tuple_dict("Record", {req("solution"), req("num_occurrences")}, args, kwargs, a)) return nullptr;
    Record r;
    if (!convert_arg("solution", [&] { return extract_solution(a[0], r.solution); })) return nullptr;
    if (!convert_arg("num_occurrences", [&] { return extract_u64_list(a[1], r.num_occurrences); })) return nullptr;
    PyObject* o = type->tp_alloc(type, 0);
    if (!o) return nullptr;
    // Placement new builds the cell inside the memory tp_alloc returned; the record is moved in
    // and the cell's second member starts at 0.
    new (&reinterpret_cast<ValueObject<RecordCell>*>(o)->value) RecordCell{std::move(r), 0};
    return o;
}

// Registered for both str() and repr(), so both give the same text.
PyObject* record_str(PyObject* self) {
    Reading<Record> r(self);
    return new_str(record_to_string(*r));
}

PyObject* get_solution(PyObject* self, void*) {
    Reading<Record> r(self);
    return solution_into_py(r->solution);
}

// Deletion is refused. The new value is fully converted before may_write is asked and before
// anything is stored, so a bad value leaves the old solution in place.
int set_solution(PyObject* self, PyObject* value, void*) {
    if (refuse_delete(value)) return -1;
    Solution s;
    if (!convert_arg("solution", [&] { return extract_solution(value, s); })) return -1;
    // When may_write refuses, it returns with an error set and the converted solution is simply
    // dropped.
    if (!may_write<Record>(self)) return -1;
    cell_of<Record>(self).value.solution = std::move(s);
    return 0;
}

PyObject* get_num_occurrences(PyObject* self, void*) {
    Reading<Record> r(self);
    return u64_list_into_py(r->num_occurrences);
}

// Same order as set_solution: refuse deletion, convert into a local vector, check may_write, then
// move the vector in.
int set_num_occurrences(PyObject* self, PyObject* value, void*) {
    if (refuse_delete(value)) return -1;
    std::vector<std::uint64_t> counts;
    if (!convert_arg("num_occurrences", [&] { return extract_u64_list(value, counts); })) return -1;
    if (!may_write<Record>(self)) return -1;
    cell_of<Record>(self).value.num_occurrences = std::move(counts);
    return 0;
}

PyObject* to_dict(PyObject* self, PyObject*) {
    Reading<Record> r(self);
    return record_to_dict(*r);
}

// Static method: the argument must pass check_dict before record_from_dict reads it, and keys
// other than the two it reads are ignored.
PyObject* from_dict(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    PyObject* a[1];
    if (!parse_fastcall("from_dict", {req("dict")}, args, nargs, kwnames, a)) return nullptr;
    if (!convert_arg("dict", [&] { return check_dict(a[0]); })) return nullptr;
    Record r;
    if (!record_from_dict(a[0], r)) return nullptr;
    return record_into_py(std::move(r));
}

PyObject* to_json(PyObject* self, PyObject*) {
    Reading<Record> r(self);
    return new_str(record_to_json(*r));
}

// The argument is first converted into a std::string; record_from_json returns a Result whose
// error is raised as a Python exception.
PyObject* from_json(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    PyObject* a[1];
    if (!parse_fastcall("from_json", {req("json")}, args, nargs, kwnames, a)) return nullptr;
    std::string text;
    if (!convert_arg("json", [&] { return extract_string(a[0], text); })) return nullptr;
    auto r = record_from_json(text);
    if (!r) return raise_error(r.error());
    return record_into_py(std::move(*r));
}

PyObject* is_dense_method(PyObject* self, PyObject*) { return PyBool_FromLong(is_dense(cell_of<Record>(self).value)); }
PyObject* is_sparse_method(PyObject* self, PyObject*) { return PyBool_FromLong(is_sparse(cell_of<Record>(self).value)); }

// The Reading guard lives only inside the lambda, so it is released before the new Record object
// is allocated; conversion to dense can fail, and that error is raised.
PyObject* to_dense(PyObject* self, PyObject*) {
    Result<Record> dense = [&] {
        Reading<Record> r(self);
        return convert_record_to_dense(*r);
    }();
    if (!dense) return raise_error(dense.error());
    return record_into_py(std::move(*dense));
}

// Same scoping as to_dense; conversion to sparse returns a plain Record, so wrapping is its only
// failure point.
PyObject* to_sparse(PyObject* self, PyObject*) {
    Record sparse = [&] {
        Reading<Record> r(self);
        return convert_record_to_sparse(*r);
    }();
    return record_into_py(std::move(sparse));
}

PyObject* to_pandas(PyObject* self, PyObject*) {
    Reading<Record> r(self);
    return record_to_pandas(*r);
}

// In the sparse example, the first x array has non-zeros at (0,1), (1,0) and (1,2): the row
// indices give [0, 1, 1] and the column indices [1, 0, 2], one list per axis, with the values
// [1.0, 2.0, 3.0] in the same order and the shape (2, 3).
constexpr const char* kDoc =
    "A class for representing a record.\n"
    "\n"
    "A solution is given either dense or sparse. A dense solution is a dict from a variable name to a list\n"
    "of `numpy.ndarray`, one array per sample. A sparse solution is a dict from a variable name to a list of\n"
    "3-tuples, one per sample: the index lists of the non-zero elements (one list per axis), the non-zero\n"
    "values and the shape of the array. The lists of solutions must be as long as the list\n"
    "`num_occurrences`.\n"
    "\n"
    "For example, the dense solution of two samples of the variables x (2 by 3 arrays) and y (length-3\n"
    "arrays)\n"
    "\n"
    "```text\n"
    "{\n"
    "    \"x\": [numpy.array([[0.0, 1.0, 0.0], [2.0, 0.0, 3.0]]), numpy.array([[0.0, 0.0, 0.0], [0.0, 4.0, 0.0]])],\n"
    "    \"y\": [numpy.array([0.0, 0.0, 1.0]), numpy.array([1.0, 0.0, 0.0])],\n"
    "}\n"
    "```\n"
    "\n"
    "reads in the sparse form\n"
    "\n"
    "```text\n"
    "{\n"
    "    \"x\": [(([0, 1, 1], [1, 0, 2]), [1.0, 2.0, 3.0], (2, 3)), (([1],), [4.0], (2, 3))],\n"
    "    \"y\": [(([2],), [1.0], (3,)), (([0],), [1.0], (3,))],\n"
    "}\n"
    "```\n"
    "\n"
    "Attributes\n"
    "-----------\n"
    "- `solution` (`Union[Dict[str, List[numpy.ndarray]], Dict[str, List[Tuple[List[int], List[float], "
    "Tuple[int, ...]]]]]`): The solution of each sample.\n"
    "- `num_occurrences` (`List[int]`): A list of the number of occurrences in which the solution is observed.\n";

ClassDef make_record() {
    ClassDef d;
    d.name = "Record";
    d.doc = kDoc;
    d.text_signature = "(solution, num_occurrences)";
    // set_value_layout sizes the object for the Cell<Record> that record_new constructs in place.
    set_value_layout<RecordCell>(d);
    noargs_method(d, "to_dict", QL_ENTRY(&to_dict),
                  "to_dict($self)\n--\n\nConvert into a dict.\n\nReturns\n--------\n"
                  "`dict`: A dict whose keys are \"solution\" and \"num_occurrences\".\n");
    static_method(d, "from_dict", QL_ENTRY(&from_dict),
                  "from_dict(dict)\n--\n\nCreate a Record object from the given dict.\n\n"
                  "The value of a key other than \"solution\" or \"num_occurrences\" is ignored.\n\n"
                  "Returns\n--------\n`Record`: A new `Record` object.\n");
    noargs_method(d, "to_json", QL_ENTRY(&to_json),
                  "to_json($self)\n--\n\nSerialize the `Record` object into a JSON string.\n\n"
                  "Note\n-----\nA numpy array is serialized into a list.\n");
    static_method(d, "from_json", QL_ENTRY(&from_json),
                  "from_json(json)\n--\n\nCreate a `Record` object from the JSON string.\n");
    noargs_method(d, "is_dense", QL_ENTRY(&is_dense_method),
                  "is_dense($self)\n--\n\nReturn true if the solution is dense.\n\nReturns\n--------\n`bool`\n");
    noargs_method(d, "is_sparse", QL_ENTRY(&is_sparse_method),
                  "is_sparse($self)\n--\n\nReturn true if the solution is sparse.\n\nReturns\n--------\n`bool`\n");
    noargs_method(d, "to_dense", QL_ENTRY(&to_dense),
                  "to_dense($self)\n--\n\nReturn a `Record` object whose solution is dense.\n\n"
                  "A solution that is already dense is not converted; any other is converted into a dense one.\n\n"
                  "Returns\n--------\n`Record`: A `Record` object whose solution is dense.\n");
    noargs_method(d, "to_sparse", QL_ENTRY(&to_sparse),
                  "to_sparse($self)\n--\n\nReturn a `Record` object whose solution is sparse.\n\n"
                  "A solution that is already sparse is not converted; any other is converted into a sparse one.\n\n"
                  "Returns\n--------\n`Record`: A `Record` object whose solution is sparse.\n");
    noargs_method(d, "to_pandas", QL_ENTRY(&to_pandas),
                  "to_pandas($self)\n--\n\nConvert into a pandas DataFrame.\n\n"
                  "Returns\n--------\n`pandas.DataFrame`\n");
    d.slot(Py_tp_new, reinterpret_cast<void*>(QL_ENTRY(&record_new)));
    d.slot(Py_tp_str, reinterpret_cast<void*>(QL_ENTRY(&record_str)));
    d.slot(Py_tp_repr, reinterpret_cast<void*>(QL_ENTRY(&record_str)));
    // Equality and inequality go through value_richcompare with eq_record as the comparison of the
    // two held records.
    d.slot(Py_tp_richcompare,
           reinterpret_cast<void*>(QL_ENTRY(&value_richcompare<Record, ClassId::Record, &eq_record>)));
    property(d, "solution", QL_ENTRY(&get_solution), QL_ENTRY(&set_solution));
    property(d, "num_occurrences", QL_ENTRY(&get_num_occurrences), QL_ENTRY(&set_num_occurrences));
    return d;
}

}  // namespace

// Wraps a Record, taken by value, in a new Python Record object; from_dict, from_json, to_dense
// and to_sparse all return through it.
PyObject* record_into_py(Record v) { return wrap_cell(ClassId::Record, std::move(v)); }

QL_REGISTER_CLASS(Record, make_record);
}  // namespace quenlith::py
