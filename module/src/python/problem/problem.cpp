// The Python class Problem: the container a user fills with `+=`. The only mutable class of the
// model: `+=` and the `sense` setter change it in place, every getter hands out copies.
#include "model/problem/problem_layout.hpp"
#include "model/problem/problem_name_index.hpp"
#include "python/common/conversions.hpp"
#include "python/problem/conversions.hpp"
#include "python/problem/text_members.hpp"

namespace quenlith::py {
namespace {
using namespace quenlith::model;

// The problem and its borrow state: `+=` may run user code while it converts its operand (a number's
// __index__ or __float__), which must neither read a half-done change nor start another one.
struct ProblemCell {
    Problem problem;
    int borrow = 0;  // 0 free, -1 being changed
    // Which parts hold each name, so that `+=` on a large problem costs about the size of the added
    // item; made at the first `+=` (most problems handed to Python are never added to).
    std::optional<ProblemNameIndex> names;
};

ProblemCell& cell(PyObject* self) { return value_of<ProblemCell>(self); }

// The problem for reading, or null with RuntimeError while `+=` runs.
const Problem* readable(PyObject* self) {
    if (cell(self).borrow < 0) {
        PyErr_SetString(PyExc_RuntimeError, "Already mutably borrowed");
        return nullptr;
    }
    return &cell(self).problem;
}

PyObject* problem_new(PyTypeObject*, PyObject* args, PyObject* kwargs) {
    PyObject* a[2];
    if (!parse_tuple_dict("Problem", {req("name"), kw_opt("sense")}, args, kwargs, a)) return nullptr;
    std::string name;
    if (!convert_arg("name", [&] { return extract_string(a[0], name); })) return nullptr;
    ProblemSense sense = ProblemSense::Minimize;
    if (a[1] && !extract_sense_argument(a[1], sense)) return nullptr;
    return problem_into_py(new_problem(std::move(name), sense));
}

PyObject* get_name(PyObject* self, void*) {
    const Problem* p = readable(self);
    return p ? new_str(p->name) : nullptr;
}

PyObject* get_sense(PyObject* self, void*) {
    const Problem* p = readable(self);
    return p ? problem_sense_into_py(p->sense) : nullptr;
}

int set_sense(PyObject* self, PyObject* value, void*) {
    if (!value) {
        PyErr_SetString(PyExc_AttributeError, "can't delete attribute");
        return -1;
    }
    if (cell(self).borrow != 0) {
        PyErr_SetString(PyExc_RuntimeError, "Already borrowed");
        return -1;
    }
    ProblemSense sense;
    if (!extract_sense_argument(value, sense)) return -1;
    cell(self).problem.sense = sense;
    return 0;
}

PyObject* get_objective(PyObject* self, void*) {
    const Problem* p = readable(self);
    return p ? expression_into_py(p->objective) : nullptr;
}

// A new dict from name to a new object per entry, in the map's order.
template <class Map, class IntoPy>
PyObject* dict_of(const Map& map, IntoPy into_py) {
    Ref dict(PyDict_New());
    if (!dict) return nullptr;
    for (const auto& [key, value] : map) {
        Ref k(new_str(key));
        if (!k) return nullptr;
        Ref v(into_py(value));
        if (!v || PyDict_SetItem(dict.get(), k.get(), v.get()) < 0) return nullptr;
    }
    return dict.release();
}

PyObject* get_constraints(PyObject* self, void*) {
    const Problem* p = readable(self);
    return p ? dict_of(p->constraints, [](const Constraint& c) { return constraint_into_py(c); }) : nullptr;
}

PyObject* get_custom_penalty_terms(PyObject* self, void*) {
    const Problem* p = readable(self);
    return p ? dict_of(p->custom_penalty_terms, [](const CustomPenaltyTerm& t) { return custom_penalty_term_into_py(t); })
             : nullptr;
}

// What `other` adds: an expression (a new objective), else a Constraint, else a CustomPenaltyTerm;
// the reasons a kind did not fit are dropped. Nothing else: a bare comparison is no constraint. An
// exception that must reach the caller (an interrupt inside the operand's __index__) ends the search
// and stays pending.
std::optional<ProblemItem> extract_item(PyObject* other) {
    auto e = extract_expression(other);
    if (e.ok()) return ProblemItem(std::move(e).value());
    if (is_pending_exception(e.error())) return std::nullopt;
    if (auto c = extract_constraint(other); c.ok()) return ProblemItem(std::move(c).value());
    if (auto t = extract_custom_penalty_term(other); t.ok()) return ProblemItem(std::move(t).value());
    PyErr_SetString(PyExc_TypeError, "unsupported operand type(s) for +=");
    return std::nullopt;
}

PyObject* inplace_add(PyObject* self, PyObject* other) {
    if (!is_instance(self, ClassId::Problem) || cell(self).borrow != 0) Py_RETURN_NOTIMPLEMENTED;
    ProblemCell& c = cell(self);
    std::optional<ProblemItem> item;
    {
        // Released on every way out, a C++ exception included.
        struct Exclusive {
            int& borrow;
            explicit Exclusive(int& b) : borrow(b) { borrow = -1; }
            ~Exclusive() { borrow = 0; }
        } exclusive(c.borrow);
        item = extract_item(other);
    }
    if (!item) return nullptr;
    if (!c.names) c.names.emplace(c.problem);
    // A C++ exception part-way (out of memory) may leave the index out of step with the problem: it
    // is dropped then, and made again at the next `+=`.
    struct DropUnlessDone {
        std::optional<ProblemNameIndex>& names;
        bool done = false;
        ~DropUnlessDone() {
            if (!done) names.reset();
        }
    } guard{c.names};
    Status s = add_to_problem(c.problem, std::move(*item), &*c.names);
    guard.done = true;
    if (!s.ok()) return raise_error(s.error());
    Py_INCREF(self);
    return self;
}

PyObject* repr_latex(PyObject* self, PyObject*) {
    const Problem* p = readable(self);
    return p ? text_into_py(problem_latex(*p)) : nullptr;
}

constexpr const char* kDoc =
    "A class for creating an optimization problem\n"
    "\n"
    "Attributes\n"
    "-----------\n"
    "- `name` (`str`): A name of the problem.\n"
    "- `sense` (`ProblemSense`): Sense of the problem.\n"
    "- `objective` (`Expression`): The objective function of the problem.\n"
    "- `constraints` (`dict`): A dictionary that maps the constraint name to the constraint.\n"
    "- `custom_penalty_terms` (`dict`): A dictionary that maps the penalty name to the penalty term.\n"
    "\n"
    "Args\n"
    "-----\n"
    "- `name` (`str`): A name of the problem.\n"
    "- `sense` (`ProblemSense`, optional): Sense of the problem. Defaults to `ProblemSense.MINIMIZE`.";

ClassDef make_problem() {
    ClassDef d;
    d.name = "Problem";
    d.doc = kDoc;
    d.text_signature = "(name, *, sense)";
    set_value_layout<ProblemCell>(d);
    d.slot(Py_tp_new, reinterpret_cast<void*>(QL_ENTRY(&problem_new)));
    d.slot(Py_nb_inplace_add, reinterpret_cast<void*>(QL_ENTRY(&inplace_add)));
    d.getter("name", QL_ENTRY(&get_name));
    d.getset.push_back(PyGetSetDef{"sense", QL_ENTRY(&get_sense), QL_ENTRY(&set_sense), nullptr, nullptr});
    d.getter("objective", QL_ENTRY(&get_objective));
    d.getter("constraints", QL_ENTRY(&get_constraints));
    d.getter("custom_penalty_terms", QL_ENTRY(&get_custom_penalty_terms));
    d.method({"_repr_latex_", QL_ENTRY(&repr_latex), METH_NOARGS, kReprLatexSignature});
    return d;
}

}  // namespace

PyObject* problem_into_py(Problem p) { return wrap_value<ProblemCell>(ClassId::Problem, ProblemCell{std::move(p), 0, {}}); }

Result<Problem> extract_problem(PyObject* obj) {
    if (!is_instance(obj, ClassId::Problem)) return downcast_error(obj, "Problem");
    if (cell(obj).borrow < 0) return Error{ErrorKind::Runtime, "Already mutably borrowed"};
    return cell(obj).problem;
}

QL_REGISTER_CLASS(Problem, make_problem);

}  // namespace quenlith::py
