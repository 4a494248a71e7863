#pragma once
// A growable array of plain values (trivially copyable, all-zero is their empty state). It grows by
// reallocation, which for big blocks moves page mappings instead of copying bytes; a std::vector
// copies every element into fresh memory at each growth, which for the writer's tables of 10^5 and
// more entries costs more than filling them.
#include <cstddef>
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
    PlainArray(const PlainArray&) = delete;
    PlainArray& operator=(const PlainArray&) = delete;
    ~PlainArray() { std::free(data_); }

    std::size_t size() const { return size_; }
    T& operator[](std::size_t i) { return data_[i]; }
    const T& operator[](std::size_t i) const { return data_[i]; }
    // Appends an all-zero value and gives it.
    T& push_zero() {
        if (size_ == capacity_) grow();
        std::memset(static_cast<void*>(data_ + size_), 0, sizeof(T));
        return data_[size_++];
    }

private:
    void grow() {
        std::size_t capacity = capacity_ == 0 ? 256 : 4 * capacity_;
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
