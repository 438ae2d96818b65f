#include "base/crc32.h"

namespace {
struct CrcTable {
    uint32_t entry[256];
    constexpr CrcTable() : entry() {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int bit = 0; bit < 8; ++bit) c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
            entry[i] = c;
        }
    }
};
// Built by the compiler, so a checksum taken before start-up (or on another thread while start-up
// runs) never reads a half-built table.
constexpr CrcTable kCrcTable;
} // namespace

void InitCrc32Table() {}

uint32_t Crc32(const void* bytes, int32_t length) {
    uint32_t crc = 0xFFFFFFFFu;
    if (bytes == nullptr) return crc;
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    for (int32_t i = 0; i < length; ++i) crc = (crc >> 8) ^ kCrcTable.entry[(crc ^ p[i]) & 0xFF];
    return crc;
}

uint32_t Crc32String(const char* text) {
    uint32_t crc = 0xFFFFFFFFu;
    if (text == nullptr) return crc;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
        crc = (crc >> 8) ^ kCrcTable.entry[(crc ^ *p) & 0xFF];
    return crc;
}
