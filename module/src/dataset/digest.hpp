#pragma once
// The SHA-256 check of a downloaded archive.
#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "dataset/download_error.hpp"

namespace quenlith::dataset {

using Sha256Digest = std::array<std::uint8_t, 32>;

Sha256Digest sha256(std::span<const std::uint8_t> bytes);

// Nothing when the bytes have the expected digest, DigestMismatch otherwise.
std::optional<DownloadError> verify_sha256(std::span<const std::uint8_t> bytes, const Sha256Digest& expected);

}  // namespace quenlith::dataset
