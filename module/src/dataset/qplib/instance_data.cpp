/*
 * Regroups a parsed QplibInstance by variable type. KindGroups gives each variable a kind and a
 * 0-based position among variables of that kind, in ascending original index, and every later step
 * addresses variables by that position. Bounds for integer and continuous variables and dense
 * per-kind linear objective coefficients are gathered through the groups. The objective's and each
 * constraint's quadratic and linear maps are split into parallel per-group value and column lists.
 * Constraint bounds, name, count, constant and sense are copied as they are.
 */
#include "dataset/qplib/instance_data.hpp"

#include <stdexcept>

namespace quenlith::dataset {

namespace {

struct Location {
    VarKind kind;
    std::uint64_t position;
};

// The kind and position of every variable, found in constant time by its index.
class KindGroups {
public:
    explicit KindGroups(const std::vector<QplibVarType>& types) {
        locations_.reserve(types.size());
        for (std::size_t k = 0; k < types.size(); ++k) {
            // The type code is cast to VarKind by its numeric value, and that same value indexes
            // the three slots of groups_.
            const VarKind kind = static_cast<VarKind>(types[k]);
            auto& group = groups_[static_cast<std::size_t>(kind)];
            // The position is the group's size before the push, so positions count up from 0 in
            // index order. Types [Binary, Continuous, Binary] give locations (B,0), (C,0), (B,1)
            // and groups B=[0,2], C=[1].
            locations_.push_back({kind, group.size()});
            group.push_back(k);
        }
    }
    const std::vector<std::uint64_t>& group(VarKind kind) const { return groups_[static_cast<std::size_t>(kind)]; }
    Location locate(std::uint64_t index) const {
        // Indices were already range-checked when the file was read, so an index past the end is
        // thrown as a logic error.
        if (index >= locations_.size()) throw std::logic_error("a term names no variable of the instance");
        return locations_[index];
    }

private:
    std::vector<Location> locations_;
    std::vector<std::uint64_t> groups_[3];
};

// Called only for the integer and continuous groups. Binary variables get no bound lists.
void gather_bounds(const std::vector<std::uint64_t>& group, const std::vector<double>& lower,
                   const std::vector<double>& upper, std::vector<double>& out_lower, std::vector<double>& out_upper) {
    out_lower.reserve(group.size());
    out_upper.reserve(group.size());
    for (std::uint64_t index : group) {
        if (index >= lower.size() || index >= upper.size())
            throw std::logic_error("gather bounds failed: invalid index or missing bound");
        out_lower.push_back(lower[index]);
        out_upper.push_back(upper[index]);
    }
}

// The map is sorted by index: walk it alongside the (ascending) group.
std::vector<double> gather_linear_coefficients(const std::vector<std::uint64_t>& group, const QplibLinearMap& map,
                                               double default_value) {
    std::vector<double> out;
    out.reserve(group.size());
    // Two-pointer merge: m only moves forward, so the whole walk is linear. Map entries whose
    // index is not in the group are stepped over, and group members missing from the map get the
    // default. For example, group [1,4,7] with map {4: 2.5} and default 0 gives [0, 2.5, 0].
    std::size_t m = 0;
    for (std::uint64_t index : group) {
        while (m < map.size() && map[m].index < index) ++m;
        out.push_back(m < map.size() && map[m].index == index ? map[m].value : default_value);
    }
    return out;
}

std::size_t group_of(VarKind a, VarKind b) {
    for (std::size_t g = 0; g < kQuadraticGroups.size(); ++g)
        if (kQuadraticGroups[g].first == a && kQuadraticGroups[g].second == b) return g;
    // Returns the group count as the "no such group" value. The caller compares against it.
    return kQuadraticGroups.size();
}

// The map comes sorted by (i, j): the terms keep that order within each group.
QuadraticTerms split_quadratic_terms(const QplibQuadraticMap& map, const KindGroups& groups) {
    QuadraticTerms t;
    for (const QplibQuadraticEntry& e : map) {
        // Diagonal entries (i == j) are stored at half their listed value, and off-diagonal ones
        // unchanged. For example, entry (3, 3, 4.0) is stored as 2.0.
        const double v = e.i == e.j ? e.value * 0.5 : e.value;
        const Location a = groups.locate(e.i);
        const Location b = groups.locate(e.j);
        std::size_t g = group_of(a.kind, b.kind);
        ColumnPair pair{a.position, b.position};
        if (g == kQuadraticGroups.size()) {  // the kinds in the other order: the pair follows the key
            g = group_of(b.kind, a.kind);
            // When the kinds only match in swapped order, the positions are swapped too. The first
            // column then always belongs to the group's first kind.
            pair = {b.position, a.position};
        }
        // Values and column pairs are pushed together, so both lists of a group keep the same
        // length and order.
        t.values[g].push_back(v);
        t.columns[g].push_back(pair);
    }
    return t;
}

LinearTerms split_linear_terms(const QplibLinearMap& map, const KindGroups& groups) {
    LinearTerms t;
    for (const QplibLinearEntry& e : map) {
        const Location a = groups.locate(e.index);
        const std::size_t g = linear_group_index(kind_info(a.kind).letter);
        t.values[g].push_back(e.value);
        t.columns[g].push_back(a.position);
    }
    return t;
}

}  // namespace

QplibInstanceData build_qplib_instance_data(const QplibInstance& in) {
    QplibInstanceData d;
    const KindGroups groups(in.var_types);
    const auto& binary = groups.group(VarKind::Binary);
    const auto& integer = groups.group(VarKind::Integer);
    const auto& continuous = groups.group(VarKind::Continuous);
    d.nb = binary.size();
    d.ni = integer.size();
    d.nr = continuous.size();

    gather_bounds(integer, in.var_lower, in.var_upper, d.li, d.ui);
    gather_bounds(continuous, in.var_lower, in.var_upper, d.lr, d.ur);

    d.objective_quadratic_terms = split_quadratic_terms(in.objective_quadratic, groups);
    // Each kind gets a dense list with one coefficient per position, in group order. Variables
    // that the map does not list take objective_linear_default.
    d.b0_b = gather_linear_coefficients(binary, in.objective_linear, in.objective_linear_default);
    d.b0_i = gather_linear_coefficients(integer, in.objective_linear, in.objective_linear_default);
    d.b0_r = gather_linear_coefficients(continuous, in.objective_linear, in.objective_linear_default);

    // One entry per constraint map. The list is empty when the instance has no such constraint
    // section.
    d.constraint_quadratic_terms.reserve(in.constraint_quadratic.size());
    for (const auto& map : in.constraint_quadratic)
        d.constraint_quadratic_terms.push_back(split_quadratic_terms(map, groups));
    d.constraint_linear_terms.reserve(in.constraint_linear.size());
    for (const auto& map : in.constraint_linear) d.constraint_linear_terms.push_back(split_linear_terms(map, groups));

    // Bound values and their constraint numbers stay as paired parallel lists. The numbers are
    // already 0-based and ascending.
    d.constr_c_l = in.constraint_lower_values;
    d.gte_idx = in.constraint_lower_indices;
    d.constr_c_u = in.constraint_upper_values;
    d.lte_idx = in.constraint_upper_indices;
    d.name = in.name;
    d.num_constraints = in.num_constraints;
    d.objective_constant = in.objective_constant;
    d.sense = in.sense;
    return d;
}

}  // namespace quenlith::dataset
