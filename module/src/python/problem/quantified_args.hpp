#pragma once
// The arguments of the Constraint and CustomPenaltyTerm constructors, "(name, expression, *, forall)",
// converted in this order: `name` (a str), `expression` (by the class's own conversion), `forall`
// (absent or None: an empty list). The first failure is raised with the argument's name.
#include <optional>
#include <string>

#include "model/analysis/forall.hpp"
#include "python/common/index_argument.hpp"
#include "python/runtime/args.hpp"
#include "python/runtime/errors.hpp"

namespace quenlith::py {

template <class T, class Extract>
bool parse_quantified_args(const char* cls, PyObject* args, PyObject* kwargs, Extract extract, std::string& name,
                           T& expression, model::ForallList& forall) {
    PyObject* a[3];
    if (!parse_tuple_dict(cls, {req("name"), req("expression"), kw_opt("forall")}, args, kwargs, a)) return false;
    if (!convert_arg("name", [&] { return extract_string(a[0], name); })) return false;
    if (!convert_arg("expression", [&] {
            auto r = extract(a[1]);
            if (!r.ok()) return raise_error(r.error()), false;
            expression = std::move(r).value();
            return true;
        }))
        return false;
    std::optional<model::ForallList> list;
    if (!extract_forall_argument(a[2], list)) return false;
    if (list) forall = std::move(*list);
    return true;
}

}  // namespace quenlith::py
