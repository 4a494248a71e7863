#pragma once
// What the MPS reader returns: the model by names, in the insertion order of each container (the
// instance data numbers rows and columns by that order), and the reader's failure.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "dataset/mps/name_table.hpp"
#include "dataset/mps/ordered.hpp"
#include "model/core/result.hpp"

namespace quenlith::dataset {

// The objective sense of the benchmark readers; its codes are those of the problem's sense.
enum class ObjectiveSense : std::uint8_t { Minimize = 0, Maximize = 1 };

}  // namespace quenlith::dataset

namespace quenlith::dataset::mps {

// A row's coefficients: column to value, in first-insertion order.
using RowCoefficients = std::vector<std::pair<NameId, double>>;

struct MpsInstance {
    NameTable names;                // every row and column name, interned once
    std::string name;               // from the NAME line; empty if there is none
    NameId objective_name = kNoName;  // the first N row; kNoName until one is read
    IdMap<double> objective;        // column -> objective coefficient
    IdMap<RowCoefficients> rows;    // every declared row (N rows included) and every RANGES row
    IdMap<double> rhs;              // row -> right-hand side (RHS and RANGES)
    IdMap<double> upper_bounds;     // column -> upper bound
    IdMap<double> lower_bounds;     // column -> lower bound
    IdSet integer_columns;
    IdSet binary_columns;
    IdSet continuous_columns;
    IdSet equality_rows;
    IdSet greater_rows;
    IdSet less_rows;
    ObjectiveSense sense = ObjectiveSense::Minimize;

    // Conveniences for callers that think in names.
    NameId id(std::string_view n) const { return names.find(n); }
    std::string_view text(NameId id) const { return names.name(id); }
};

enum class MpsErrorKind : std::uint8_t {
    UnknownRowName,
    InvalidRowType,
    InvalidBoundType,
    InvalidHeaderLine,
    InvalidMarker,
    InvalidObjSense,
    Io,
    ParseFloat,
    ZeroRange,
    // Not among the file's own errors: a data line whose fields do not fit its section.
    MalformedLine,
    // The file's bytes are damaged: corrupt or truncated gzip data, a line that is not UTF-8, or an
    // end before any ENDATA line. A damaged file must never load as a silently partial model.
    CorruptInput,
    // A file that would make the reader hold far more than it contains: a line longer than any MPS
    // line (an endless line, a device that never ends one), or RANGES rows copied beyond the file's size.
    TooLarge,
};

struct MpsParseError {
    MpsErrorKind kind;
    std::string value;  // what the kind carries (a name, a field, a line, the I/O text)
};

// The text users see.
std::string display(const MpsParseError& e);
// The error raised: a value error with that text.
model::Error model_error(const MpsParseError& e);

}  // namespace quenlith::dataset::mps
