/*
 * Interns names as dense ids using an open-addressing table with per-process seeded hashes.
 * intern() and find() probe the same way, starting from the hash's low bits. On a miss, intern()
 * appends the name and its full hash to names_ and hashes_, then fills the empty slot where the
 * probe stopped. It doubles the table through grow() once more than half the slots are used, so
 * every probe finds an empty slot to stop at. Ids are positions in names_: they start at 0 and are
 * never reused.
 */
#include "dataset/mps/name_table.hpp"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <random>
#include <stdexcept>

namespace quenlith::dataset::mps {

std::uint64_t hash_seed() {
    // The seed is initialized once per process, on first use.
    static const std::uint64_t seed = [] {
        std::uint64_t s = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
        s ^= static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(&s));
        try {
            std::random_device device;
            // Two 32-bit draws fill the upper and lower halves of a 64-bit word.
            s ^= std::uint64_t{device()} << 32 | device();
        } catch (...) {
            // No entropy source: the clock and the stack address still differ from run to run.
        }
        return mix64(s);
    }();
    return seed;
}

namespace {

std::uint64_t prefix_of(std::string_view s) {
    std::uint64_t p = 0;
    // Shorter names leave the rest of the word zero. The slot's length then tells apart names that
    // differ only by trailing zero bytes.
    std::memcpy(&p, s.data(), s.size() < 8 ? s.size() : 8);
    return p;
}

// The prefix and length mixed with the seed, then every further eight bytes mixed in turn.
std::uint64_t hash_text(std::string_view s, std::uint64_t prefix, std::uint64_t seed) {
    std::uint64_t h = mix64(prefix ^ seed ^ (s.size() * 0x9E3779B97F4A7C15ull));
    // The first eight bytes are already in the prefix, so words start at offset 8. For example, a
    // 20-byte name adds words at offsets 8 and 16, the last one four bytes long.
    for (std::size_t i = 8; i < s.size(); i += 8) {
        std::uint64_t w = 0;
        std::memcpy(&w, s.data() + i, std::min<std::size_t>(8, s.size() - i));
        h = mix64(h ^ w);
    }
    return h;
}

}  // namespace

// A power-of-two size lets & mask_ stand for the modulo.
NameTable::NameTable() : seed_(hash_seed()), slots_(1024, Slot{0, kNoName, kNoName}), mask_(1023) {}

NameId NameTable::find(std::string_view name) const {
    const std::uint64_t prefix = prefix_of(name);
    const std::uint64_t h = hash_text(name, prefix, seed_);
    const auto length = static_cast<std::uint32_t>(name.size());
    for (std::size_t i = h & mask_;; i = (i + 1) & mask_) {
        const Slot& slot = slots_[i];
        if (slot.length == kNoName) return kNoName;
        // Up to eight bytes, the prefix and length hold the whole name, so matching slot fields
        // mean equal names.
        if (slot.prefix == prefix && slot.length == length && (length <= 8 || names_[slot.id] == name))
            return slot.id;
    }
}

NameId NameTable::intern(std::string_view name) {
    const std::uint64_t prefix = prefix_of(name);
    const std::uint64_t h = hash_text(name, prefix, seed_);
    const auto length = static_cast<std::uint32_t>(name.size());
    std::size_t i = h & mask_;
    for (;; i = (i + 1) & mask_) {
        const Slot& slot = slots_[i];
        if (slot.length == kNoName) break;
        if (slot.prefix == prefix && slot.length == length && (length <= 8 || names_[slot.id] == name))
            return slot.id;
    }
    if (name.size() >= kNoName) throw std::length_error("name too long");
    const auto id = static_cast<NameId>(names_.size());
    names_.emplace_back(name);
    hashes_.push_back(h);
    slots_[i] = Slot{prefix, length, id};
    // With 1024 slots, the 513th name doubles the table to 2048 slots.
    if (names_.size() * 2 > slots_.size()) grow();
    return id;
}

void NameTable::grow() {
    std::vector<Slot> slots(slots_.size() * 2, Slot{0, kNoName, kNoName});
    const std::size_t mask = slots.size() - 1;
    for (const Slot& s : slots_) {
        if (s.length == kNoName) continue;
        // The stored full hashes place entries without hashing their text again.
        std::size_t i = hashes_[s.id] & mask;
        while (slots[i].length != kNoName) i = (i + 1) & mask;
        slots[i] = s;
    }
    slots_ = std::move(slots);
    mask_ = mask;
}

}  // namespace quenlith::dataset::mps
