// The Python class Range: the half-open interval that an element runs over. Its objects come only
// from Element.belong_to.
#include "model/print/printer.hpp"
#include "python/common/conversions.hpp"

namespace quenlith::py {
namespace {
using namespace quenlith::model;

const Range& record(PyObject* self) { return value_of<Range>(self); }

PyObject* get_start(PyObject* self, void*) { return expression_into_py(record(self).start); }
PyObject* get_end(PyObject* self, void*) { return expression_into_py(record(self).end); }
// A range end too deep to print raises RecursionError, like the texts of every expression class.
PyObject* range_text(PyObject* self, PrintMode mode) {
    auto text = try_print_range(record(self), mode);
    if (!text.ok()) return raise_error(text.error());
    return new_str(text.value());
}
PyObject* range_str(PyObject* self) { return range_text(self, PrintMode::Plain); }
PyObject* range_repr(PyObject* self) { return range_text(self, PrintMode::Repr); }

constexpr const char* kDoc =
    "A class representing a half-open interval.\n"
    "\n"
    "The `Range` class is used to represent a half-open interval `[start, end)`.\n"
    "This class does not have a constructor because it should be created by the Element class.\n"
    "\n"
    "Attributes\n"
    "-----------\n"
    "- `start`: The lower bound of the range (inclusive).\n"
    "- `end`: The upper bound of the range (exclusive).\n"
    "\n"
    "Note\n"
    "-----\n"
    "This class does not contain any decision variable.";

ClassDef make_range() {
    ClassDef d;
    d.name = "Range";
    d.doc = kDoc;
    set_value_layout<Range>(d);
    d.slot(Py_tp_str, reinterpret_cast<void*>(QL_ENTRY(&range_str)));
    d.slot(Py_tp_repr, reinterpret_cast<void*>(QL_ENTRY(&range_repr)));
    d.getter("start", QL_ENTRY(&get_start));
    d.getter("end", QL_ENTRY(&get_end));
    return d;
}

}  // namespace
QL_REGISTER_CLASS(Range, make_range);
}  // namespace quenlith::py
