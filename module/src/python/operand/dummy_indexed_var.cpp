// DummyIndexedVar: what slicing a decision variable gives. It is no expression: it only turns into a
// sum or a product over its dummy elements.
#include "model/expression/decision_var.hpp"
#include "python/expression/object.hpp"
#include "python/operand/decision_var.hpp"

namespace quenlith::py {

using namespace quenlith::model;

namespace {

const DummyIndexedVar& dummy_of(PyObject* self) { return value_of<DummyIndexedVar>(self); }

ClassDef make_dummy_indexed_var() {
    ClassDef d;
    d.name = "DummyIndexedVar";
    d.doc =
        "A class for representing a subscripted variable with dummy indices\n"
        "\n"
        "The `DummyIndexedVar` class is an intermediate representation to support syntactic sugar of "
        "sum/prod with slices.\n"
        "\n"
        "Note\n"
        "-----\n"
        "The `DummyIndexedVar` class does not have a constructor.";
    set_value_layout<DummyIndexedVar>(d);
    return d;
}

}  // namespace

PyObject* dummy_indexed_var_into_py(DummyIndexedVar d) {
    return wrap_value<DummyIndexedVar>(ClassId::DummyIndexedVar, std::move(d));
}

QL_REGISTER_CLASS(DummyIndexedVar, make_dummy_indexed_var);

}  // namespace quenlith::py
