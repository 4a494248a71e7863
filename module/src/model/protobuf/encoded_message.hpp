#pragma once
// A Protocol Buffers message assembled from pieces: big blocks (whole node tables) moved in as they
// are, and the fields written since. Enclosing a message in another moves its big pieces instead of
// copying them, so the bytes of a node table are copied once, into the buffer that finally holds the
// result.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "model/protobuf/wire_writer.hpp"

namespace quenlith::model::protobuf {

class EncodedMessage {
public:
    // A writer of fields at the end of the message.
    WireWriter writer() { return WireWriter(tail_); }
    // Appends the bytes of `bytes` as they are and leaves it empty: a big block is taken over, a
    // small one copied, so `bytes` keeps its room for reuse.
    void append(ByteBuffer& bytes) {
        if (bytes.size() < kSmall) {
            tail_.append(bytes.view());
            bytes.clear();
            return;
        }
        if (tail_.size() != 0) pieces_.push_back(std::move(tail_));
        pieces_.push_back(std::move(bytes));
    }
    // Appends `inner` as the length-delimited field `field`, written also when it is empty.
    void append_message(std::uint32_t field, EncodedMessage inner) {
        writer().length_prefix(field, inner.size());
        for (ByteBuffer& piece : inner.pieces_) append(piece);
        append(inner.tail_);
    }

    std::size_t size() const {
        std::size_t n = tail_.size();
        for (const ByteBuffer& piece : pieces_) n += piece.size();
        return n;
    }
    // Copies the message's size() bytes to `out`.
    void copy_to(char* out) const {
        for (const ByteBuffer& piece : pieces_) {
            std::memcpy(out, piece.view().data(), piece.size());
            out += piece.size();
        }
        if (tail_.size() != 0) std::memcpy(out, tail_.view().data(), tail_.size());
    }

private:
    // Blocks shorter than this are copied onto the tail rather than kept apart.
    static constexpr std::size_t kSmall = 4096;
    std::vector<ByteBuffer> pieces_;  // in order, before the tail
    ByteBuffer tail_;
};

}  // namespace quenlith::model::protobuf
