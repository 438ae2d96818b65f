#pragma once
// A little-endian byte writer over one growing buffer, with patching of words written earlier.
//
// Chunk writers append to the whole file's buffer, so Pos() is already the offset from the start
// of the file that every reference in the data file is counted from.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace datafile {

class ByteWriter {
public:
    uint32_t Pos() const { return static_cast<uint32_t>(bytes_.size()); }

    void U8(uint8_t v) { bytes_.push_back(v); }
    void U16(uint16_t v);
    void U32(uint32_t v);
    void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
    void U64(uint64_t v);
    void F32(float v);
    void Bytes(const void* data, size_t size);
    void Zeros(size_t count) { bytes_.insert(bytes_.end(), count, 0); }
    // Writes text and its terminating zero byte.
    void Text(std::string_view text);
    // Pads with zero bytes up to the next multiple of `alignment` (a power of two).
    void Align(uint32_t alignment);

    // Writes a placeholder word and returns its position, for Patch32 once the value is known.
    uint32_t Reserve32() {
        uint32_t at = Pos();
        U32(0);
        return at;
    }
    void Patch32(uint32_t at, uint32_t v);
    uint32_t Read32(uint32_t at) const;

    const std::vector<uint8_t>& bytes() const { return bytes_; }
    std::vector<uint8_t> Take() { return std::move(bytes_); }

private:
    std::vector<uint8_t> bytes_;
};

// A four-letter chunk tag as the runner compares it: the letters read as a little-endian word.
constexpr uint32_t FourCC(const char (&tag)[5]) {
    return static_cast<uint32_t>(static_cast<uint8_t>(tag[0])) |
           static_cast<uint32_t>(static_cast<uint8_t>(tag[1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(tag[2])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(tag[3])) << 24;
}

} // namespace datafile
