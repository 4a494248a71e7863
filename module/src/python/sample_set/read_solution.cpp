/*
 * Reads a Python dict of per-variable sample lists into a Solution by trying readings in a fixed
 * order: sparse COO samples, then float64 NumPy arrays, then, when asked, nested lists of numbers.
 * A reading that does not fit returns false with no exception, so the next one can be tried.
 * fail_reading keeps only the exceptions that pending_is_fatal marks, and these end the chain at
 * once. When no reading fits, a single TypeError lists the accepted forms.
 */
#include "python/sample_set/read_solution.hpp"

#include "python/runtime/errors.hpp"
#include "python/sample_set/read_values.hpp"

namespace quenlith::py {

using namespace quenlith::model;

namespace {

constexpr const char* kSolutionError =
    "Failed to extract a solution. The solution must be a dict of str to a list of numpy.ndarray or "
    "Tuple[List[List[int]], List[int|float], Tuple[int,..]].";

// The shape comes from the array's dimensions and the data is copied in row-major order. A 0-d
// array gives an empty shape and one element.
bool dense_from_array(PyArrayObject* a, DenseArray& out) {
    const int nd = PyArray_NDIM(a);
    out.shape.assign(PyArray_DIMS(a), PyArray_DIMS(a) + nd);
    out.data.resize(static_cast<std::size_t>(PyArray_SIZE(a)));
    return copy_float64(a, out.data.data());
}

// ---- the solution readings: true on success, false when the reading does not apply (no
// exception left), false with `fatal` set when an exception must reach the caller.

bool fail_reading(bool& fatal) {
    // A fatal pending exception is left set and flagged. Any other is cleared so the next reading
    // starts with none. Always returns false.
    if (PyErr_Occurred()) {
        if (pending_is_fatal()) {
            fatal = true;
        } else {
            PyErr_Clear();
        }
    }
    return false;
}

// indices become lists of u64 index tuples, values become doubles and shape becomes u64s. The
// first part that fails stops the read.
bool coo_from_parts(PyObject* indices, PyObject* values, PyObject* shape, COOFormat& c) {
    return extract_index_tuples(indices, c.non_zero_indices) && extract_double_list(values, c.non_zero_values) &&
           extract_u64_list(shape, c.shape);
}

// A sparse sample is a 3-tuple (indices, values, shape), or any other non-str sequence of length 3
// whose three items are all lists.
bool coo_from_item(PyObject* item, COOFormat& c) {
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
    Ref items;
    // The snapshot is checked for length again, because it is taken after the size test and the
    // object's own iteration may yield a different count.
    if (!sequence_snapshot(item, kRefuseStrAsList, items)) return false;
    if (PyTuple_GET_SIZE(items.get()) != 3) {
        PyErr_SetString(PyExc_TypeError, "not a sparse sample");
        return false;
    }
    PyObject* parts[3] = {PyTuple_GET_ITEM(items.get(), 0), PyTuple_GET_ITEM(items.get(), 1),
                          PyTuple_GET_ITEM(items.get(), 2)};
    for (int k = 0; k < 3; ++k) {
        if (!PyList_Check(parts[k])) {
            PyErr_SetString(PyExc_TypeError, "not a sparse sample");
            return false;
        }
    }
    return coo_from_parts(parts[0], parts[1], parts[2], c);
}

bool read_sparse(PyObject* obj, SparseSolution& out, bool& fatal) {
    if (!PyDict_Check(obj)) return false;
    const bool ok = map_of(obj, out, [](PyObject* value, std::vector<COOFormat>& samples) {
        // For example, np.zeros((0, 3)) reads as no samples and np.zeros(3) fails this reading.
        // Any other value must be a sequence of sparse samples.
        if (is_float64_array(value)) {
            // Its items are arrays or float scalars, never sparse samples: only an empty one reads.
            PyArrayObject* a = reinterpret_cast<PyArrayObject*>(value);
            return PyArray_NDIM(a) > 0 && PyArray_DIM(a, 0) == 0;
        }
        return list_of(value, samples, &coo_from_item);
    });
    return ok || fail_reading(fatal);
}

// A float64 array is the list of its rows (the sub-arrays along its first axis).
bool rows_of(PyArrayObject* a, std::vector<DenseArray>& samples) {
    const int nd = PyArray_NDIM(a);
    if (nd == 0) return false;  // not a sequence
    const npy_intp rows = PyArray_DIM(a, 0);
    // With rows == 0 and nd == 1 the array is empty and reads as zero samples.
    if (rows > 0 && nd == 1) return false;  // its items are float scalars, not arrays
    Ref contiguous;
    // A non-contiguous or unaligned array is copied in C order, so that rows can be sliced from
    // one flat buffer.
    if (!(PyArray_IS_C_CONTIGUOUS(a) && PyArray_ISALIGNED(a))) {
        contiguous = Ref(PyArray_NewCopy(a, NPY_CORDER));
        if (!contiguous) return false;
        a = reinterpret_cast<PyArrayObject*>(contiguous.get());
    }
    // For example, shape (4, 2, 3) gives four samples of shape [2, 3] with row_size 6, and sample
    // r takes elements 6r through 6r+5.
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
        // A value is either one float64 array split into its rows, or a sequence whose items are
        // all float64 arrays, each copied whole.
        if (is_float64_array(value)) return rows_of(reinterpret_cast<PyArrayObject*>(value), samples);
        return list_of(value, samples, [](PyObject* item, DenseArray& a) {
            return is_float64_array(item) && dense_from_array(reinterpret_cast<PyArrayObject*>(item), a);
        });
    });
    return ok || fail_reading(fatal);
}

// A sample written as nested lists of numbers (or one number): its float64 array.
bool dense_from_lists(PyObject* sample, DenseArray& out) {
    // Only lists and Python numbers are tried, so a str, a tuple or an array never goes through
    // NumPy here.
    if (!PyList_Check(sample) && !PyFloat_Check(sample) && !PyLong_Check(sample)) return false;
    Ref any(PyArray_FROM_O(sample));
    if (!any) return false;
    const char kind = PyArray_DESCR(reinterpret_cast<PyArrayObject*>(any.get()))->kind;
    // Float and integer kinds are accepted; a bool-kind array only when it has no elements. Other
    // kinds fail this reading. For example, [[1, 2], [3, 4]] becomes shape [2, 2] with data 1, 2,
    // 3, 4.
    const bool numeric = kind == 'f' || kind == 'i' || kind == 'u' || (kind == 'b' && PyArray_SIZE(reinterpret_cast<PyArrayObject*>(any.get())) == 0);
    if (!numeric) return false;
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

// NumPy's C API is readied first. Sparse is tried before dense, so a value that fits both reads as
// sparse; for example, {"x": []} gives a sparse solution with no samples for x.
bool extract_solution(PyObject* obj, Solution& out, bool nested_lists) {
    if (!ensure_numpy()) return false;
    bool fatal = false;
    SparseSolution sparse;
    if (read_sparse(obj, sparse, fatal)) {
        out = std::move(sparse);
        return true;
    }
    if (fatal) return false;
    DenseSolution dense;
    if (read_dense(obj, dense, fatal)) {
        out.emplace<kDense>(std::move(dense));
        return true;
    }
    if (fatal) return false;
    // Nested lists are tried last, and only on request, because the dense reading turns down lists
    // of lists.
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

}  // namespace quenlith::py
