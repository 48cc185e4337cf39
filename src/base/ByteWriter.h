#pragma once

// Little-endian output into a growing byte vector, the counterpart of
// ByteReader for the file formats we write.

#include <cstdint>
#include <span>
#include <vector>

namespace pix {

class ByteWriter {
public:
    void u8(uint8_t v) { bytes_.push_back(v); }
    void u16(uint16_t v) {
        u8(static_cast<uint8_t>(v));
        u8(static_cast<uint8_t>(v >> 8));
    }
    void u32(uint32_t v) {
        u16(static_cast<uint16_t>(v));
        u16(static_cast<uint16_t>(v >> 16));
    }
    void i32(int32_t v) { u32(static_cast<uint32_t>(v)); }
    void append(std::span<const uint8_t> data) {
        bytes_.insert(bytes_.end(), data.begin(), data.end());
    }
    void zeros(size_t count) { bytes_.insert(bytes_.end(), count, 0); }
    void reserve(size_t count) { bytes_.reserve(count); }

    size_t size() const { return bytes_.size(); }
    // Overwrites 4 bytes at offset, which must already be written.
    void patchU32(size_t offset, uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            bytes_[offset + i] = static_cast<uint8_t>(v >> (8 * i));
        }
    }

    const std::vector<uint8_t>& bytes() const { return bytes_; }
    std::vector<uint8_t> take() { return std::move(bytes_); }

private:
    std::vector<uint8_t> bytes_;
};

}  // namespace pix
