#pragma once

// A bounded, read-only view of outside bytes. Every read names an offset into
// the view and fails (nullopt) instead of reading past the end; this is the only
// way the engine looks at file data.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace pix {

class ByteReader {
public:
    ByteReader() = default;
    explicit ByteReader(std::span<const uint8_t> data) : data_(data) {}

    size_t size() const { return data_.size(); }
    bool empty() const { return data_.empty(); }
    std::span<const uint8_t> bytes() const { return data_; }

    // True when [offset, offset + count) lies inside the view; cannot overflow.
    bool contains(size_t offset, size_t count) const {
        return offset <= data_.size() && count <= data_.size() - offset;
    }

    std::optional<uint8_t> u8(size_t offset) const {
        if (!contains(offset, 1)) {
            return std::nullopt;
        }
        return data_[offset];
    }

    std::optional<uint16_t> u16(size_t offset) const {
        if (!contains(offset, 2)) {
            return std::nullopt;
        }
        return static_cast<uint16_t>(data_[offset] | (data_[offset + 1] << 8));
    }

    std::optional<uint32_t> u32(size_t offset) const {
        if (!contains(offset, 4)) {
            return std::nullopt;
        }
        return static_cast<uint32_t>(data_[offset]) |
               (static_cast<uint32_t>(data_[offset + 1]) << 8) |
               (static_cast<uint32_t>(data_[offset + 2]) << 16) |
               (static_cast<uint32_t>(data_[offset + 3]) << 24);
    }

    std::optional<int32_t> i32(size_t offset) const {
        auto v = u32(offset);
        if (!v) {
            return std::nullopt;
        }
        return static_cast<int32_t>(*v);
    }

    // Big-endian 32-bit read, for the PNG header.
    std::optional<uint32_t> u32be(size_t offset) const {
        if (!contains(offset, 4)) {
            return std::nullopt;
        }
        return (static_cast<uint32_t>(data_[offset]) << 24) |
               (static_cast<uint32_t>(data_[offset + 1]) << 16) |
               (static_cast<uint32_t>(data_[offset + 2]) << 8) |
               static_cast<uint32_t>(data_[offset + 3]);
    }

    // A sub-view of count bytes at offset, or nullopt when it does not fit.
    std::optional<ByteReader> slice(size_t offset, size_t count) const {
        if (!contains(offset, count)) {
            return std::nullopt;
        }
        return ByteReader(data_.subspan(offset, count));
    }

    // The bytes from offset to the end, or nullopt when offset lies past the end.
    std::optional<ByteReader> from(size_t offset) const {
        if (offset > data_.size()) {
            return std::nullopt;
        }
        return ByteReader(data_.subspan(offset));
    }

private:
    std::span<const uint8_t> data_;
};

}  // namespace pix
