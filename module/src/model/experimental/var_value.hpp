#pragma once
// The values of one decision variable in one sample, stored sparsely, with their dense shape and the
// variable's kind.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/core/result.hpp"
#include "model/experimental/tuple_map.hpp"

namespace quenlith::model::exp {

enum class VarType : std::uint8_t { Continuous = 0, Integer = 1, Binary = 2 };

// "CONTINUOUS", "INTEGER", "BINARY".
const char* var_type_name(VarType t);
// The member a name stands for, exactly (case matters).
bool var_type_from_name(std::string_view name, VarType& out);
// "VarType.CONTINUOUS" and so on.
std::string var_type_text(VarType t);

struct VarValue {
    std::string name;
    TupleMap values;
    std::vector<std::uint64_t> shape;
    VarType var_type = VarType::Continuous;
};

bool var_values_equal(const VarValue& a, const VarValue& b);
void append_var_value_text(std::string& out, const VarValue& v);

// The number of elements of the dense array of a shape; an error when it exceeds what an array can
// hold.
Result<std::size_t> dense_element_count(const std::vector<std::uint64_t>& shape);
// Writes the stored values into a zero-filled row-major array of the record's shape, or fails with
// IndexError on the first key that does not fit the shape.
Status fill_dense(const VarValue& v, double* out);
// The record of a row-major array: every element unequal to 0.0 (NaN included) under its full index.
VarValue var_value_from_dense(std::string name, const double* data, std::vector<std::uint64_t> shape, VarType t);

}  // namespace quenlith::model::exp
