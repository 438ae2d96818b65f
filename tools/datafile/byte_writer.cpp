#include "byte_writer.h"

#include <cassert>
#include <cstring>

namespace datafile {

void ByteWriter::U16(uint16_t v) {
    U8(static_cast<uint8_t>(v));
    U8(static_cast<uint8_t>(v >> 8));
}

void ByteWriter::U32(uint32_t v) {
    for (int i = 0; i < 4; ++i) U8(static_cast<uint8_t>(v >> (8 * i)));
}

void ByteWriter::U64(uint64_t v) {
    for (int i = 0; i < 8; ++i) U8(static_cast<uint8_t>(v >> (8 * i)));
}

void ByteWriter::F32(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    U32(bits);
}

void ByteWriter::Bytes(const void* data, size_t size) {
    const auto* p = static_cast<const uint8_t*>(data);
    bytes_.insert(bytes_.end(), p, p + size);
}

void ByteWriter::Text(std::string_view text) {
    Bytes(text.data(), text.size());
    U8(0);
}

void ByteWriter::Align(uint32_t alignment) {
    while (bytes_.size() % alignment != 0) U8(0);
}

void ByteWriter::Patch32(uint32_t at, uint32_t v) {
    assert(at + 4 <= bytes_.size() && "Patch32 past the end: reserve the word first");
    for (int i = 0; i < 4; ++i) bytes_[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

uint32_t ByteWriter::Read32(uint32_t at) const {
    assert(at + 4 <= bytes_.size());
    return static_cast<uint32_t>(bytes_[at]) | static_cast<uint32_t>(bytes_[at + 1]) << 8 |
           static_cast<uint32_t>(bytes_[at + 2]) << 16 | static_cast<uint32_t>(bytes_[at + 3]) << 24;
}

} // namespace datafile
