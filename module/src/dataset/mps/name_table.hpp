#pragma once
// Names of an MPS file interned once: every row and column name is stored a single time and then
// handled as a dense 32-bit id, so that the name-keyed containers of the reader are arrays indexed by
// id rather than hash tables of strings.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quenlith::dataset::mps {

using NameId = std::uint32_t;
inline constexpr NameId kNoName = 0xFFFFFFFFu;

// A bijection of 64-bit words that spreads every input bit over the whole word (splitmix64's finalizer).
inline std::uint64_t mix64(std::uint64_t h) {
    h ^= h >> 30;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 27;
    h *= 0x94D049BB133111EBull;
    return h ^ (h >> 31);
}

// A random value drawn once per process and mixed into the readers' hashes, so that a file cannot
// choose names or pairs that all fall into one probe run of a table.
std::uint64_t hash_seed();

class NameTable {
public:
    NameTable();
    // The id of the name, adding it when it is new.
    NameId intern(std::string_view name);
    // The id of the name, or kNoName when it was never interned.
    NameId find(std::string_view name) const;
    std::string_view name(NameId id) const { return names_[id]; }
    std::size_t size() const { return names_.size(); }

private:
    void grow();
    std::uint64_t seed_;
    std::vector<std::string> names_;
    std::vector<std::uint64_t> hashes_;
    // Open addressing with linear probing. A slot holds the name's first eight bytes, its length, part
    // of its hash and its id: names of up to eight bytes (most names in MPS files) are compared in the
    // slot alone, longer ones touch their stored text only when everything in the slot agrees.
    struct Slot {
        std::uint64_t prefix;
        std::uint32_t length;  // kNoName: empty
        NameId id;
    };
    std::vector<Slot> slots_;
    std::size_t mask_ = 0;
};

}  // namespace quenlith::dataset::mps
