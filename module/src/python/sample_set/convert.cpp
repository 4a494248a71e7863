/*
 * Moves sample-set values between Python objects and the model types in both directions. The
 * readers share two building blocks: list_of over sequence snapshots and map_of over snapshots of
 * dict items. They return false with a Python exception set. extract_solution tries up to three
 * readings of a dict in a fixed order: sparse, dense, then nested lists. Each reading succeeds,
 * declines with no exception left, or stops the chain through `fatal`. The writers build new
 * lists, tuples, dicts and float64 or uint64 NumPy arrays, and on any failure return null with an
 * exception, dropping what they built so far.
 */
#include "python/sample_set/convert.hpp"

#include <cstring>

#include "python/common/sequence.hpp"
#include "python/runtime/args.hpp"
#include "python/runtime/errors.hpp"
#include "python/runtime/numpy_api.hpp"

namespace quenlith::py {

using namespace quenlith::model;

namespace {

constexpr const char* kSolutionError =
    "Failed to extract a solution. The solution must be a dict of str to a list of numpy.ndarray or "
    "Tuple[List[List[int]], List[int|float], Tuple[int,..]].";

// A float64 NumPy array in native byte order (the only element type the solutions take).
bool is_float64_array(PyObject* obj) {
    if (!PyArray_Check(obj)) return false;
    PyArray_Descr* f8 = PyArray_DescrFromType(NPY_DOUBLE);
    // The descriptor from PyArray_DescrFromType is a new reference, released once the comparison
    // is made.
    const bool eq = PyArray_EquivTypes(PyArray_DESCR(reinterpret_cast<PyArrayObject*>(obj)), f8);
    Py_DECREF(f8);
    return eq;
}

// Copies the elements of a float64 array in logical row-major order.
bool copy_float64(PyArrayObject* a, double* out) {
    const npy_intp n = PyArray_SIZE(a);
    // The early return keeps memcpy away from an empty vector's data pointer, which may be null.
    if (n == 0) return true;
    // A C-contiguous aligned buffer already lies in row-major order; any other layout, such as a
    // transposed or strided view, is first copied in C order.
    if (PyArray_IS_C_CONTIGUOUS(a) && PyArray_ISALIGNED(a)) {
        std::memcpy(out, PyArray_DATA(a), static_cast<std::size_t>(n) * sizeof(double));
        return true;
    }
    Ref copy(PyArray_NewCopy(a, NPY_CORDER));
    if (!copy) return false;
    std::memcpy(out, PyArray_DATA(reinterpret_cast<PyArrayObject*>(copy.get())),
                static_cast<std::size_t>(n) * sizeof(double));
    return true;
}

bool dense_from_array(PyArrayObject* a, DenseArray& out) {
    const int nd = PyArray_NDIM(a);
    // A 0-d array gets an empty shape and one element.
    out.shape.assign(PyArray_DIMS(a), PyArray_DIMS(a) + nd);
    out.data.resize(static_cast<std::size_t>(PyArray_SIZE(a)));
    return copy_float64(a, out.data.data());
}

// ---- the two solution readings: true on success, false when the reading does not apply (no
// exception left), false with `fatal` set when an exception must reach the caller.

bool fail_reading(bool& fatal) {
    // A reading that declined without raising leaves nothing to clear; a pending exception is
    // cleared so the next reading starts clean, unless pending_is_fatal keeps it for the caller.
    if (PyErr_Occurred()) {
        if (pending_is_fatal()) {
            fatal = true;
        } else {
            PyErr_Clear();
        }
    }
    return false;
}

// A list from a sequence (not a str), each item through read_item.
template <class T, class ReadItem>
bool list_of(PyObject* obj, std::vector<T>& out, ReadItem&& read_item) {
    out.clear();
    Ref fast;
    // The snapshot is a list or tuple fixed before any item is read, so the conversions cannot
    // change its length; on failure `out` keeps the items read so far.
    if (!sequence_snapshot(obj, kRefuseStrAsList, fast)) return false;
    const Py_ssize_t n = PySequence_Fast_GET_SIZE(fast.get());
    out.resize(static_cast<std::size_t>(n));
    for (Py_ssize_t i = 0; i < n; ++i)
        if (!read_item(PySequence_Fast_GET_ITEM(fast.get(), i), out[static_cast<std::size_t>(i)])) return false;
    return true;
}

// A map from a dict (or dict subclass) with str keys, each value through read_value. The items are
// taken as a snapshot, so Python code run by the conversions cannot pull them away.
template <class T, class ReadValue>
bool map_of(PyObject* obj, std::map<std::string, T>& out, ReadValue&& read_value) {
    out.clear();
    if (!check_dict(obj)) return false;
    Ref items(PyDict_Items(obj));
    if (!items) return false;
    for (Py_ssize_t it = 0; it < PyList_GET_SIZE(items.get()); ++it) {
        PyObject* item = PyList_GET_ITEM(items.get(), it);
        std::string name;
        if (!extract_string(PyTuple_GET_ITEM(item, 0), name)) return false;
        T value;
        if (!read_value(PyTuple_GET_ITEM(item, 1), value)) return false;
        // A later key that comes out as an equal string overwrites the earlier entry.
        out[std::move(name)] = std::move(value);
    }
    return true;
}

bool coo_from_parts(PyObject* indices, PyObject* values, PyObject* shape, COOFormat& c) {
    return extract_index_tuples(indices, c.non_zero_indices) && extract_double_list(values, c.non_zero_values) &&
           extract_u64_list(shape, c.shape);
}

bool coo_from_item(PyObject* item, COOFormat& c) {
    // A 3-tuple is taken as (indices, values, shape) with parts of any sequence type; any other
    // sample must be a non-str sequence of exactly three lists. Example: ([[0], [1]], [1.0, 2.0],
    // (2,)) reads, but [[[0], [1]], [1.0, 2.0], (2,)] does not, since its shape is a tuple inside
    // a list.
    if (PyTuple_Check(item) && PyTuple_GET_SIZE(item) == 3)
        return coo_from_parts(PyTuple_GET_ITEM(item, 0), PyTuple_GET_ITEM(item, 1), PyTuple_GET_ITEM(item, 2), c);
    // The length is tested first: a long sequence (an array sample) is not copied to be refused.
    if (!PyUnicode_Check(item) && PySequence_Check(item)) {
        const Py_ssize_t len = PySequence_Size(item);
        if (len < 0) return false;
        if (len != 3) {
            PyErr_SetString(PyExc_TypeError, "not a sparse sample");
            return false;
        }
    }
    Ref fast;
    if (!sequence_snapshot(item, kRefuseStrAsList, fast)) return false;
    // Non-sequences skip the length test above and fail at the snapshot; the parts are read from
    // the snapshot, so its own size is checked.
    if (PySequence_Fast_GET_SIZE(fast.get()) != 3) {
        PyErr_SetString(PyExc_TypeError, "not a sparse sample");
        return false;
    }
    PyObject** parts = PySequence_Fast_ITEMS(fast.get());
    for (int k = 0; k < 3; ++k) {
        if (!PyList_Check(parts[k])) {
            PyErr_SetString(PyExc_TypeError, "not a sparse sample");
            return false;
        }
    }
    return coo_from_parts(parts[0], parts[1], parts[2], c);
}

bool read_sparse(PyObject* obj, SparseSolution& out, bool& fatal) {
    // A non-dict declines without an exception, letting the next reading try.
    if (!PyDict_Check(obj)) return false;
    const bool ok = map_of(obj, out, [](PyObject* value, std::vector<COOFormat>& samples) {
        if (is_float64_array(value)) {
            // Its items are arrays or float scalars, never sparse samples: only an empty one reads.
            PyArrayObject* a = reinterpret_cast<PyArrayObject*>(value);
            return PyArray_NDIM(a) > 0 && PyArray_DIM(a, 0) == 0;
        }
        return list_of(value, samples, &coo_from_item);
    });
    // Example: {"x": numpy.empty((0, 2))} reads here as a sparse solution with no samples, while a
    // non-empty float64 array makes this reading decline, so the dense one can take it.
    return ok || fail_reading(fatal);
}

// A float64 array is the list of its rows (the sub-arrays along its first axis).
bool rows_of(PyArrayObject* a, std::vector<DenseArray>& samples) {
    const int nd = PyArray_NDIM(a);
    if (nd == 0) return false;  // not a sequence
    const npy_intp rows = PyArray_DIM(a, 0);
    if (rows > 0 && nd == 1) return false;  // its items are float scalars, not arrays
    Ref contiguous;
    // Rows are sliced out of one flat buffer, so a non-contiguous or unaligned array is first
    // copied in C order.
    if (!(PyArray_IS_C_CONTIGUOUS(a) && PyArray_ISALIGNED(a))) {
        contiguous = Ref(PyArray_NewCopy(a, NPY_CORDER));
        if (!contiguous) return false;
        a = reinterpret_cast<PyArrayObject*>(contiguous.get());
    }
    // Example: shape (3, 2, 4) gives row_shape [2, 4] and row_size 8, and row r takes elements 8r
    // up to 8r+8; shape (0,) gives no rows.
    const std::vector<std::uint64_t> row_shape(PyArray_DIMS(a) + 1, PyArray_DIMS(a) + nd);
    std::size_t row_size = 1;
    for (std::uint64_t d : row_shape) row_size *= static_cast<std::size_t>(d);
    const double* data = static_cast<const double*>(PyArray_DATA(a));
    samples.resize(static_cast<std::size_t>(rows));
    for (npy_intp r = 0; r < rows; ++r) {
        DenseArray& s = samples[static_cast<std::size_t>(r)];
        s.shape = row_shape;
        s.data.assign(data + static_cast<std::size_t>(r) * row_size, data + static_cast<std::size_t>(r + 1) * row_size);
    }
    return true;
}

bool read_dense(PyObject* obj, DenseSolution& out, bool& fatal) {
    if (!PyDict_Check(obj)) return false;
    const bool ok = map_of(obj, out, [](PyObject* value, std::vector<DenseArray>& samples) {
        // A value is either one float64 array split into rows, or a sequence whose every item is
        // itself a float64 array; nested Python lists of numbers decline here.
        if (is_float64_array(value)) return rows_of(reinterpret_cast<PyArrayObject*>(value), samples);
        return list_of(value, samples, [](PyObject* item, DenseArray& a) {
            return is_float64_array(item) && dense_from_array(reinterpret_cast<PyArrayObject*>(item), a);
        });
    });
    return ok || fail_reading(fatal);
}

// A sample written as nested lists of numbers (or one number): its float64 array.
bool dense_from_lists(PyObject* sample, DenseArray& out) {
    // Only a list, float or int is tried, so a tuple declines; a bool passes PyLong_Check, but its
    // array has kind 'b' and is refused unless empty.
    if (!PyList_Check(sample) && !PyFloat_Check(sample) && !PyLong_Check(sample)) return false;
    Ref any(PyArray_FROM_O(sample));
    if (!any) return false;
    const char kind = PyArray_DESCR(reinterpret_cast<PyArrayObject*>(any.get()))->kind;
    // Complex, object (as from ragged lists) and other kinds decline without an exception.
    const bool numeric = kind == 'f' || kind == 'i' || kind == 'u' || (kind == 'b' && PyArray_SIZE(reinterpret_cast<PyArrayObject*>(any.get())) == 0);
    if (!numeric) return false;
    // Example: [[1, 2], [3, 4]] gives shape [2, 2] with data 1, 2, 3, 4, and the number 3 gives an
    // empty shape with data 3.0.
    Ref a(PyArray_FROMANY(any.get(), NPY_DOUBLE, 0, 0, NPY_ARRAY_C_CONTIGUOUS | NPY_ARRAY_ALIGNED));
    return a && dense_from_array(reinterpret_cast<PyArrayObject*>(a.get()), out);
}

bool read_nested_lists(PyObject* obj, DenseSolution& out, bool& fatal) {
    if (!PyDict_Check(obj)) return false;
    const bool ok = map_of(obj, out, [](PyObject* value, std::vector<DenseArray>& samples) {
        return list_of(value, samples, &dense_from_lists);
    });
    return ok || fail_reading(fatal);
}

}  // namespace

bool check_dict(PyObject* obj) {
    if (PyDict_Check(obj)) return true;
    raise_downcast(obj, "PyDict");
    return false;
}

Ref dict_lookup(PyObject* dict, const char* key, bool& failed) {
    // `failed` is reset first, so it stays false when the key is merely absent.
    failed = false;
    Ref name(PyUnicode_FromString(key));
    if (!name) {
        failed = true;
        return Ref();
    }
    // Comparing with the dict's own keys can run Python code that raises: that error propagates.
    // The value is held: the conversions that read it may run code that changes the dict.
    PyObject* v = PyDict_GetItemWithError(dict, name.get());
    if (!v && PyErr_Occurred()) failed = true;
    return Ref::borrow(v);
}

bool extract_double_list(PyObject* obj, std::vector<double>& out) {
    out.clear();
    if (!ensure_numpy()) return false;
    // A 1-D float64 array is copied directly, whatever its strides; anything else is read item by
    // item.
    if (is_float64_array(obj) && PyArray_NDIM(reinterpret_cast<PyArrayObject*>(obj)) == 1) {
        PyArrayObject* a = reinterpret_cast<PyArrayObject*>(obj);
        out.resize(static_cast<std::size_t>(PyArray_SIZE(a)));
        return copy_float64(a, out.data());
    }
    Ref fast;
    if (!sequence_snapshot(obj, kRefuseStrAsList, fast)) return false;
    const Py_ssize_t n = PySequence_Fast_GET_SIZE(fast.get());
    out.resize(static_cast<std::size_t>(n));
    for (Py_ssize_t i = 0; i < n; ++i) {
        // Each item goes through float conversion, which also takes ints; -1.0 signals failure
        // only when an exception is pending.
        const double v = PyFloat_AsDouble(PySequence_Fast_GET_ITEM(fast.get(), i));
        if (v == -1.0 && PyErr_Occurred()) return false;
        out[static_cast<std::size_t>(i)] = v;
    }
    return true;
}

bool extract_u64_list(PyObject* obj, std::vector<std::uint64_t>& out) {
    return list_of(obj, out, [](PyObject* item, std::uint64_t& v) { return extract_u64(item, v); });
}

bool extract_named_values(PyObject* obj, NamedValues& out) {
    return map_of(obj, out, &extract_double_list);
}

bool extract_index_tuples(PyObject* obj, IndexTuples& out) { return list_of(obj, out, &extract_u64_list); }

bool extract_forall(PyObject* obj, std::map<std::string, IndexTuples>& out) {
    return map_of(obj, out, &extract_index_tuples);
}

bool extract_named_values_list(PyObject* obj, std::vector<NamedValues>& out) {
    return list_of(obj, out, &extract_named_values);
}

bool extract_optional_time(PyObject* obj, OptionalTime& out) {
    // A null pointer, such as an argument that was not passed, counts as None.
    if (!obj || obj == Py_None) {
        out.reset();
        return true;
    }
    const double v = PyFloat_AsDouble(obj);
    if (v == -1.0 && PyErr_Occurred()) return false;
    out = v;
    return true;
}

bool extract_solution(PyObject* obj, Solution& out, bool nested_lists) {
    if (!ensure_numpy()) return false;
    bool fatal = false;
    SparseSolution sparse;
    // The sparse reading comes first, so a dict whose values are all empty lists or empty float64
    // arrays comes out sparse.
    if (read_sparse(obj, sparse, fatal)) {
        out = std::move(sparse);
        return true;
    }
    // A fatal exception stops the chain and reaches the caller unchanged.
    if (fatal) return false;
    DenseSolution dense;
    if (read_dense(obj, dense, fatal)) {
        out.emplace<kDense>(std::move(dense));
        return true;
    }
    if (fatal) return false;
    // Example: {"x": [[1.0, 2.0]]} fails both readings above, the sparse one because a two-item
    // sample is no sparse sample; with nested_lists it reads as one dense sample of shape [2],
    // otherwise the solution TypeError is raised.
    if (nested_lists) {
        DenseSolution lists;
        if (read_nested_lists(obj, lists, fatal)) {
            out.emplace<kDense>(std::move(lists));
            return true;
        }
        if (fatal) return false;
    }
    PyErr_SetString(PyExc_TypeError, kSolutionError);
    return false;
}

// ---- into Python -----------------------------------------------------------------------------------

PyObject* double_array_into_py(const double* data, std::size_t n) {
    if (!ensure_numpy()) return nullptr;
    npy_intp dims[1] = {static_cast<npy_intp>(n)};
    PyObject* a = PyArray_SimpleNew(1, dims, NPY_DOUBLE);
    // The copy is skipped for n of zero, where data may be null, and when the allocation failed.
    if (a && n) std::memcpy(PyArray_DATA(reinterpret_cast<PyArrayObject*>(a)), data, n * sizeof(double));
    return a;
}

PyObject* dense_array_into_py(const DenseArray& a) {
    if (!ensure_numpy()) return nullptr;
    std::vector<npy_intp> dims(a.shape.begin(), a.shape.end());
    PyObject* o = PyArray_SimpleNew(static_cast<int>(dims.size()), dims.data(), NPY_DOUBLE);
    if (!o) return nullptr;
    const std::size_t n = static_cast<std::size_t>(PyArray_SIZE(reinterpret_cast<PyArrayObject*>(o)));
    // The shape's element product must equal the stored data length; otherwise an internal error
    // is raised and nothing is copied.
    if (n != a.data.size()) {
        Py_DECREF(o);
        return raise_internal("a dense array holds another number of elements than its shape");
    }
    if (n) std::memcpy(PyArray_DATA(reinterpret_cast<PyArrayObject*>(o)), a.data.data(), n * sizeof(double));
    return o;
}

PyObject* u64_list_into_py(const std::vector<std::uint64_t>& v) {
    Ref list(PyList_New(static_cast<Py_ssize_t>(v.size())));
    if (!list) return nullptr;
    for (std::size_t i = 0; i < v.size(); ++i) {
        PyObject* x = PyLong_FromUnsignedLongLong(v[i]);
        // On failure the Ref drops the partly filled list; PyList_SET_ITEM takes over the item's
        // reference.
        if (!x) return nullptr;
        PyList_SET_ITEM(list.get(), static_cast<Py_ssize_t>(i), x);
    }
    return list.release();
}

PyObject* double_list_into_py(const std::vector<double>& v) {
    Ref list(PyList_New(static_cast<Py_ssize_t>(v.size())));
    if (!list) return nullptr;
    for (std::size_t i = 0; i < v.size(); ++i) {
        PyObject* x = PyFloat_FromDouble(v[i]);
        if (!x) return nullptr;
        PyList_SET_ITEM(list.get(), static_cast<Py_ssize_t>(i), x);
    }
    return list.release();
}

namespace {
PyObject* u64_tuple_into_py(const std::vector<std::uint64_t>& v) {
    Ref t(PyTuple_New(static_cast<Py_ssize_t>(v.size())));
    if (!t) return nullptr;
    for (std::size_t i = 0; i < v.size(); ++i) {
        PyObject* x = PyLong_FromUnsignedLongLong(v[i]);
        if (!x) return nullptr;
        PyTuple_SET_ITEM(t.get(), static_cast<Py_ssize_t>(i), x);
    }
    return t.release();
}
}  // namespace

PyObject* coo_format_into_py(const COOFormat& c) {
    Ref indices(PyTuple_New(static_cast<Py_ssize_t>(c.non_zero_indices.size())));
    if (!indices) return nullptr;
    for (std::size_t i = 0; i < c.non_zero_indices.size(); ++i) {
        PyObject* l = u64_list_into_py(c.non_zero_indices[i]);
        if (!l) return nullptr;
        PyTuple_SET_ITEM(indices.get(), static_cast<Py_ssize_t>(i), l);
    }
    Ref values(double_list_into_py(c.non_zero_values));
    if (!values) return nullptr;
    Ref shape(u64_tuple_into_py(c.shape));
    if (!shape) return nullptr;
    // The triple mirrors the tuple form that coo_from_item reads: a tuple of index lists, a list
    // of values and a shape tuple; PyTuple_Pack takes its own references and the Refs release
    // theirs.
    return PyTuple_Pack(3, indices.get(), values.get(), shape.get());
}

PyObject* solution_into_py(const Solution& s) {
    Ref dict(PyDict_New());
    if (!dict) return nullptr;
    // One lambda serves both alternatives: each name maps to a list with one converted object per
    // sample, and the list is built in full before it is stored under the key.
    auto fill = [&](const auto& map, auto&& sample) -> bool {
        for (const auto& [name, samples] : map) {
            Ref list(PyList_New(static_cast<Py_ssize_t>(samples.size())));
            if (!list) return false;
            for (std::size_t k = 0; k < samples.size(); ++k) {
                PyObject* x = sample(samples[k]);
                if (!x) return false;
                PyList_SET_ITEM(list.get(), static_cast<Py_ssize_t>(k), x);
            }
            Ref key(new_str(name));
            if (!key || PyDict_SetItem(dict.get(), key.get(), list.get()) < 0) return false;
        }
        return true;
    };
    // Sparse samples become (indices, values, shape) tuples, and dense ones become NumPy arrays of
    // their own shape.
    const bool ok = s.index() == kSparse ? fill(std::get<kSparse>(s), &coo_format_into_py)
                                         : fill(std::get<kDense>(s), &dense_array_into_py);
    return ok ? dict.release() : nullptr;
}

PyObject* optional_time_into_py(const OptionalTime& v) { return v ? PyFloat_FromDouble(*v) : none(); }

PyObject* named_arrays_into_py(const NamedValues& m) {
    Ref dict(PyDict_New());
    if (!dict) return nullptr;
    for (const auto& [name, values] : m) {
        Ref key(new_str(name));
        // The key and the array are both built before the check, so a failure of either returns
        // null.
        Ref arr(double_array_into_py(values));
        if (!key || !arr || PyDict_SetItem(dict.get(), key.get(), arr.get()) < 0) return nullptr;
    }
    return dict.release();
}

PyObject* forall_into_py(const std::map<std::string, IndexTuples>& m) {
    if (!ensure_numpy()) return nullptr;
    Ref dict(PyDict_New());
    if (!dict) return nullptr;
    for (const auto& [name, tuples] : m) {
        // forall_columns gives the length shared by the name's tuples, or an error that is raised.
        // Example: tuples (0, 1), (2, 3), (4, 5) give a 3 by 2 uint64 array, filled row by row.
        auto cols = forall_columns(tuples);
        if (!cols) return raise_error(cols.error());
        npy_intp dims[2] = {static_cast<npy_intp>(tuples.size()), static_cast<npy_intp>(*cols)};
        Ref arr(PyArray_SimpleNew(2, dims, NPY_UINT64));
        if (!arr) return nullptr;
        auto* out = static_cast<std::uint64_t*>(PyArray_DATA(reinterpret_cast<PyArrayObject*>(arr.get())));
        // A constraint without forall has empty tuples: nothing to copy, and no buffer to copy from.
        for (const auto& t : tuples) {
            if (t.empty()) continue;
            std::memcpy(out, t.data(), t.size() * sizeof(std::uint64_t));
            out += t.size();
        }
        Ref key(new_str(name));
        if (!key || PyDict_SetItem(dict.get(), key.get(), arr.get()) < 0) return nullptr;
    }
    return dict.release();
}

}  // namespace quenlith::py
