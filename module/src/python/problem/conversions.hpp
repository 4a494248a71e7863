#pragma once
// The Python faces of problems, constraints, penalty terms and their senses, for the other parts of
// the module (serialisation, analyses, replace, the file loaders). Each into_py returns a new object
// (null with an exception set on failure); each extract_ copies the record held by an object of the
// class and refuses any other object with TypeError "'<type>' object cannot be converted to '<Class>'"
// (as an error value: nothing is raised).
#include "model/problem/problem.hpp"
#include "python/runtime/ref.hpp"

namespace quenlith::py {

PyObject* problem_into_py(model::Problem p);
PyObject* constraint_into_py(model::Constraint c);
PyObject* custom_penalty_term_into_py(model::CustomPenaltyTerm t);
PyObject* problem_sense_into_py(model::ProblemSense s);
PyObject* constraint_sense_into_py(model::ConstraintSense s);

// A Problem object being changed by `+=` cannot be read: the error is RuntimeError
// "Already mutably borrowed".
model::Result<model::Problem> extract_problem(PyObject* obj);
model::Result<model::Constraint> extract_constraint(PyObject* obj);
model::Result<model::CustomPenaltyTerm> extract_custom_penalty_term(PyObject* obj);

// The `sense` argument of Problem: only a ProblemSense object; TypeError naming the argument otherwise.
bool extract_sense_argument(PyObject* obj, model::ProblemSense& out);

}  // namespace quenlith::py
