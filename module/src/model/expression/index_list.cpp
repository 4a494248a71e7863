/*
 * Stores the subscripts of a record: at most one inline in one_, more in a raw heap array many_
 * whose elements are built in place and destroyed by hand, with size_ telling which of the two
 * forms is live.
 */
#include <limits>
#include <new>
#include <stdexcept>
#include <utility>

#include "model/expression/expression.hpp"

namespace quenlith::model {

namespace {

Expression* new_array(std::size_t n) { return static_cast<Expression*>(::operator new(n * sizeof(Expression))); }

void delete_array(Expression* a, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) a[i].~Expression();
    ::operator delete(a);
}

}  // namespace

// Moves every element out of v into a fresh array; a list longer than a 32-bit count can hold is
// refused before any memory is taken.
void IndexList::take_array(std::span<Expression> v) {
    if (v.size() > std::numeric_limits<std::uint32_t>::max()) throw std::length_error("too many subscripts");
    many_ = new_array(v.size());
    for (std::size_t i = 0; i < v.size(); ++i) new (many_ + i) Expression(std::move(v[i]));
    size_ = static_cast<std::uint32_t>(v.size());
}

IndexList::IndexList(const IndexList& o) {
    if (o.size_ <= 1) {
        new (&one_) Expression(o.one_);
    } else {
        many_ = new_array(o.size_);
        for (std::size_t i = 0; i < o.size_; ++i) new (many_ + i) Expression(o.many_[i]);
    }
    size_ = o.size_;
}

// The copy is made before clear(), so a copy that throws leaves this list as it was.
IndexList& IndexList::operator=(const IndexList& o) {
    if (this != &o) {
        IndexList copy(o);
        clear();
        take(copy);
    }
    return *this;
}

void IndexList::release_array() noexcept { delete_array(many_, size_); }

void IndexList::clear_array() noexcept {
    Expression* a = many_;
    const std::size_t n = size_;
    new (&one_) Expression();
    delete_array(a, n);
}

const Expression& IndexList::at(std::size_t i) const {
    if (i >= size_) throw std::out_of_range("subscript index out of range");
    return data()[i];
}

}  // namespace quenlith::model
