#pragma once
// A growable array of plain values (trivially copyable, all-zero is their empty state), for the
// writer's big buffers and tables. It grows fourfold by reallocation, without clearing: a big block
// is moved rather than copied where the allocator can, and pages are touched only by what is written
// into them. A std::vector doubles into fresh memory and copies every element each time, which for
// tables of 10^5 and more entries costs more than filling them.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

namespace quenlith::model::protobuf {

template <class T>
class PlainArray {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    PlainArray() = default;
    PlainArray(PlainArray&& o) noexcept
        : data_(std::exchange(o.data_, nullptr)), size_(std::exchange(o.size_, 0)),
          capacity_(std::exchange(o.capacity_, 0)) {}
    PlainArray& operator=(PlainArray&& o) noexcept {
        if (this != &o) {
            std::free(static_cast<void*>(data_));
            data_ = std::exchange(o.data_, nullptr);
            size_ = std::exchange(o.size_, 0);
            capacity_ = std::exchange(o.capacity_, 0);
        }
        return *this;
    }
    PlainArray(const PlainArray&) = delete;
    PlainArray& operator=(const PlainArray&) = delete;
    ~PlainArray() { std::free(static_cast<void*>(data_)); }

    std::size_t size() const { return size_; }
    const T* data() const { return data_; }
    T& operator[](std::size_t i) { return data_[i]; }
    const T& operator[](std::size_t i) const { return data_[i]; }
    void clear() { size_ = 0; }
    // Room for n more values at the end; the caller writes there, then commits how many it wrote.
    T* room(std::size_t n) {
        if (capacity_ - size_ < n) grow(n);
        return data_ + size_;
    }
    void commit(std::size_t n) { size_ += n; }
    // Appends an all-zero value and gives it.
    T& push_zero() {
        T* p = room(1);
        std::memset(static_cast<void*>(p), 0, sizeof(T));
        ++size_;
        return *p;
    }

private:
    void grow(std::size_t n) {
        if (n > SIZE_MAX / sizeof(T) / 8 - size_) throw std::bad_alloc();
        std::size_t capacity = std::max(4 * capacity_, size_ + n + 64);
        if (capacity > SIZE_MAX / sizeof(T)) throw std::bad_alloc();
        void* p = std::realloc(static_cast<void*>(data_), capacity * sizeof(T));
        if (!p) throw std::bad_alloc();
        data_ = static_cast<T*>(p);
        capacity_ = capacity;
    }

    T* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

}  // namespace quenlith::model::protobuf
