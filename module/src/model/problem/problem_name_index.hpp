#pragma once
// Which stored parts of a problem hold each placeholder or decision-variable name, so that the
// duplicated-name check of `+=` costs about the size of the added item (and of the part it replaces)
// instead of a walk over every stored part. The index is kept in step with the problem by
// add_to_problem; whoever keeps a problem and adds to it repeatedly keeps one beside it (the Python
// object does). It points into the stored expressions' nodes, which stay alive and unchanged while
// their part is in the problem; a part's entries are dropped before the part leaves.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>

#include "model/analysis/operand_collector.hpp"
#include "model/problem/problem.hpp"

namespace quenlith::model {

// A stored part of a problem, ordered as the recording walk of the check visits them: the objective,
// then the constraints by key, then the penalty terms by key (the problem's own map order).
struct ProblemPart {
    enum class Kind : std::uint8_t { Objective, Constraint, PenaltyTerm } kind;
    std::string key;  // empty for the objective
    bool operator<(const ProblemPart& o) const { return kind != o.kind ? kind < o.kind : key < o.key; }
};

// Which parts the recording leaves out: the objective that a new one replaces, the constraint under
// the added one's key, or every penalty term whose own name is the added one's (a decoded problem may
// file a term under a key that differs from its name).
struct LeftOutPart {
    bool objective = false;
    const std::string* constraint_key = nullptr;
    const std::string* penalty_name = nullptr;
};

class ProblemNameIndex {
public:
    // Indexes every part of the problem (one walk over all of them).
    explicit ProblemNameIndex(const Problem& problem) : ProblemNameIndex(problem, false) {}
    // It points into one problem's nodes: a copy beside another problem would outlive them.
    ProblemNameIndex(const ProblemNameIndex&) = delete;
    ProblemNameIndex& operator=(const ProblemNameIndex&) = delete;
    ProblemNameIndex(ProblemNameIndex&&) = default;
    ProblemNameIndex& operator=(ProblemNameIndex&&) = default;

    // For each name of `names`: the first placeholder or decision variable met under it in a walk over
    // the problem's parts in order (a constraint's left side, then its right side), leaving out `skip`.
    // Names that no remaining part holds are absent.
    OperandsByName first_operands(const Problem& problem, const LeftOutPart& skip, const OperandRefs& names) const;

    // Keeping in step: a part is indexed once it is stored in `problem` (`operands` from operand_refs
    // of its expressions), and dropped while it is still stored, before it is replaced.
    void add(const Problem& problem, const ProblemPart& part, const OperandRefs& operands);
    void remove(const ProblemPart& part, const Expression& first, const Expression* second = nullptr);

private:
    ProblemNameIndex(const Problem& problem, bool ordered);
    // Indexes one part; false when, keeping names in no order, the part puts a second record under a
    // name (the index then no longer describes the problem and must be made again in order).
    bool index_part(const ProblemPart& part, const OperandRefs& operands);

    using Ordered = std::map<ProblemPart, OperandRef>;
    struct Holders {
        std::size_t count = 0;  // the parts that hold the name
        // Kept in no order (the usual case: each name is one record, one Python object used
        // throughout): the record that every holder meets first under the name. Whichever holder comes
        // first in the walk then gives that same record, so nothing more is kept.
        OperandRef record;
        // Kept in order: every holder in walk order, each with the record it meets first.
        Ordered ordered;
    };
    std::unordered_map<std::string, Holders> holders_;
    // Whether the holders are kept in order: once two different records share a name, or when a
    // penalty term is filed under a key other than its name (only a decoded problem does that; such
    // terms are left out by their name, not by the key).
    bool ordered_ = false;
};

}  // namespace quenlith::model
