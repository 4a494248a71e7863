/*
 * Builds random version-4 UUID text from two 64-bit draws of a per-thread generator. Each thread
 * seeds its generator once from eight words of std::random_device, so threads share no generator
 * state.
 */
#include "model/experimental/random_id.hpp"

#include <cstdint>
#include <random>

namespace quenlith::model::exp {

namespace {

std::mt19937_64& generator() {
    thread_local std::mt19937_64 g = [] {
        std::random_device rd;
        std::seed_seq seq{rd(), rd(), rd(), rd(), rd(), rd(), rd(), rd()};
        return std::mt19937_64(seq);
    }();
    return g;
}

}  // namespace

std::string new_random_id() {
    std::uint64_t hi = generator()(), lo = generator()();
    // Bits 12 to 15 of hi become 0100, the version nibble, which appears as the first character of
    // the third group.
    hi = (hi & ~0xF000ull) | 0x4000ull;                           // version 4
    lo = (lo & ~(0xC000000000000000ull)) | 0x8000000000000000ull;  // RFC 4122 variant
    static const char hex[] = "0123456789abcdef";
    std::string s;
    s.reserve(36);
    auto put = [&](std::uint64_t v, int nibbles) {
        for (int k = nibbles - 1; k >= 0; --k) s += hex[(v >> (4 * k)) & 0xF];
    };
    // The groups take 8, 4, 4, 4 and 12 hex digits: hi's top 32 bits, its next 16, its low 16,
    // then lo's top 16 and lo's low 48.
    put(hi >> 32, 8);
    s += '-';
    put((hi >> 16) & 0xFFFF, 4);
    s += '-';
    put(hi & 0xFFFF, 4);
    s += '-';
    put(lo >> 48, 4);
    s += '-';
    put(lo & 0xFFFFFFFFFFFFull, 12);
    return s;
}

}  // namespace quenlith::model::exp
