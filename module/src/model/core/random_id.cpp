/*
 * Builds a random UUID from two 64-bit draws of a per-thread generator, forcing the version and
 * variant bits and writing the 32 hex digits in 8-4-4-4-12 groups.
 */
#include "model/core/random_id.hpp"

#include <cstdint>
#include <random>

namespace quenlith::model {

namespace {
std::mt19937_64& thread_generator() {
    // Each thread seeds its own generator once, from eight device words, so threads share no
    // generator state.
    thread_local std::mt19937_64 generator = [] {
        std::random_device device;
        std::seed_seq seed{device(), device(), device(), device(), device(), device(), device(), device()};
        return std::mt19937_64(seed);
    }();
    return generator;
}
}  // namespace

std::string new_uuid_v4() {
    std::uint64_t hi = thread_generator()();
    std::uint64_t lo = thread_generator()();
    // Clears bits 12 to 15 of hi so the third group starts with '4'.
    hi = (hi & ~std::uint64_t{0xF000}) | 0x4000;                    // version 4
    // Sets the top two bits of lo to binary 10, so the fourth group starts with 8, 9, a or b.
    lo = (lo & ~(std::uint64_t{0xC} << 60)) | (std::uint64_t{0x8} << 60);  // RFC 4122 variant
    static constexpr char kHex[] = "0123456789abcdef";
    char out[36];
    char* p = out;
    auto put = [&](std::uint64_t v, int from_nibble, int count) {
        // Writes `count` nibbles, most significant first, starting at nibble index `from_nibble`.
        for (int k = 0; k < count; ++k) *p++ = kHex[(v >> (4 * (from_nibble - k))) & 0xF];
    };
    put(hi, 15, 8);
    *p++ = '-';
    put(hi, 7, 4);
    *p++ = '-';
    put(hi, 3, 4);
    *p++ = '-';
    put(lo, 15, 4);
    *p++ = '-';
    put(lo, 11, 12);
    // The buffer has no terminator, so the string takes the explicit 36-character length.
    return std::string(out, sizeof out);
}

}  // namespace quenlith::model
