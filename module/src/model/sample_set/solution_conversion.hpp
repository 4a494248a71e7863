#pragma once
// Conversion between the dense and the coordinate form of a record's solution.
#include <string_view>

#include "model/sample_set/record.hpp"

namespace quenlith::model {

// The dense array an entry stands for. IndexError when a position lies outside the shape (or has
// another number of axes), or when an index list is shorter than the values (the entry is named by
// its variable and sample); an error too when the shape is too large to allocate.
Result<DenseArray> convert_coo_to_dense(const COOFormat& c, std::string_view name, std::size_t sample);
// The non-zero elements (IEEE: 0.0 and -0.0 dropped, NaN kept) in row-major order.
COOFormat convert_dense_to_coo(const DenseArray& a);

// A new record in the wanted form (a deep copy when it is in that form already).
Result<Record> convert_record_to_dense(const Record& r);
Record convert_record_to_sparse(const Record& r);

}  // namespace quenlith::model
