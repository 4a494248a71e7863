/*
 * Hashes a byte span with OpenSSL's one-call EVP_Digest using SHA-256, and compares the result
 * with an expected digest.
 */
#include "dataset/digest.hpp"

#include <openssl/evp.h>

#include <new>

namespace quenlith::dataset {

Sha256Digest sha256(std::span<const std::uint8_t> bytes) {
    Sha256Digest out{};
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), out.data(), &length, EVP_sha256(), nullptr) != 1 ||
        length != out.size())
        throw std::bad_alloc();  // the digest engine fails only when it cannot allocate
    return out;
}

std::optional<DownloadError> verify_sha256(std::span<const std::uint8_t> bytes, const Sha256Digest& expected) {
    // The comparison covers all 32 bytes; any difference gives DigestMismatch.
    if (sha256(bytes) == expected) return std::nullopt;
    return DownloadError::of(DownloadError::Kind::DigestMismatch);
}

}  // namespace quenlith::dataset
