#include "dataset/mps/name_table.hpp"

#include <functional>

namespace quenlith::dataset::mps {

namespace {
std::uint64_t hash_text(std::string_view s) { return std::hash<std::string_view>{}(s); }
}  // namespace

NameTable::NameTable() : slots_(1024, kNoName), mask_(1023) {}

NameId NameTable::find(std::string_view name) const {
    const std::uint64_t h = hash_text(name);
    for (std::size_t i = h & mask_;; i = (i + 1) & mask_) {
        const NameId id = slots_[i];
        if (id == kNoName) return kNoName;
        if (hashes_[id] == h && names_[id] == name) return id;
    }
}

NameId NameTable::intern(std::string_view name) {
    const std::uint64_t h = hash_text(name);
    std::size_t i = h & mask_;
    for (;; i = (i + 1) & mask_) {
        const NameId id = slots_[i];
        if (id == kNoName) break;
        if (hashes_[id] == h && names_[id] == name) return id;
    }
    const auto id = static_cast<NameId>(names_.size());
    names_.emplace_back(name);
    hashes_.push_back(h);
    slots_[i] = id;
    if (names_.size() * 2 > slots_.size()) grow();
    return id;
}

void NameTable::grow() {
    std::vector<NameId> slots(slots_.size() * 2, kNoName);
    const std::size_t mask = slots.size() - 1;
    for (NameId id = 0; id < names_.size(); ++id) {
        std::size_t i = hashes_[id] & mask;
        while (slots[i] != kNoName) i = (i + 1) & mask;
        slots[i] = id;
    }
    slots_ = std::move(slots);
    mask_ = mask;
}

}  // namespace quenlith::dataset::mps
