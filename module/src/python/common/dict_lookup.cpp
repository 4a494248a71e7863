#include "python/common/dict_lookup.hpp"

#include "python/runtime/args.hpp"

namespace quenlith::py {

bool check_dict(PyObject* obj) {
    if (PyDict_Check(obj)) return true;
    raise_downcast(obj, "PyDict");
    return false;
}

Ref dict_lookup(PyObject* dict, const char* key, bool& failed) {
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

}  // namespace quenlith::py
