#include "base/base64.h"

#include "base/error_hook.h"

namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Character -> 6-bit value, or -1 for characters outside the alphabet ('=' and 0 included).
struct DecodeTable {
    int8_t value[256];
    constexpr DecodeTable() : value() {
        for (int c = 0; c < 256; ++c) value[c] = -1;
        for (int i = 0; i < 64; ++i) value[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int8_t>(i);
    }
};
constexpr DecodeTable kDecode;

inline int SextetOf(char c) {
    return kDecode.value[static_cast<unsigned char>(c)];
}

// Number of leading alphabet characters: decoding stops at the first other character.
int64_t AlphabetRun(const char* text) {
    int64_t n = 0;
    while (SextetOf(text[n]) >= 0) ++n;
    return n;
}
} // namespace

int64_t Base64_EncodedLength(int64_t length) {
    return length <= 0 ? 0 : (length + 2) / 3 * 4;
}

bool Base64_Encode(const uint8_t* bytes, int32_t length, char* buffer, int32_t bufferSize) {
    if (length < 0) length = 0;
    int64_t encoded = Base64_EncodedLength(length);
    if (buffer == nullptr || encoded + 1 > bufferSize) {
        Base_ReportError("base64_encode:: error too small a buffer passed in to base64_encode, encoded "
                         "size %d, buffer size %d\n",
                         static_cast<int>(encoded), static_cast<int>(bufferSize));
        return false;
    }
    char* out = buffer;
    int32_t i = 0;
    for (; i + 3 <= length; i += 3) {
        uint32_t group = (uint32_t{bytes[i]} << 16) | (uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
        *out++ = kAlphabet[(group >> 18) & 63];
        *out++ = kAlphabet[(group >> 12) & 63];
        *out++ = kAlphabet[(group >> 6) & 63];
        *out++ = kAlphabet[group & 63];
    }
    int32_t rest = length - i;
    if (rest > 0) {
        // The last one or two bytes, zero-extended: two or three characters, then padding.
        uint32_t group = uint32_t{bytes[i]} << 16;
        if (rest == 2) group |= uint32_t{bytes[i + 1]} << 8;
        *out++ = kAlphabet[(group >> 18) & 63];
        *out++ = kAlphabet[(group >> 12) & 63];
        *out++ = rest == 2 ? kAlphabet[(group >> 6) & 63] : '=';
        *out++ = '=';
    }
    *out = '\0';
    return true;
}

int32_t Base64_Decode(const char* text, uint8_t* buffer, int32_t capacity, bool terminate) {
    if (text == nullptr || buffer == nullptr || capacity <= 0) return 0;
    int32_t room = terminate ? capacity - 1 : capacity;
    int32_t written = 0;
    uint32_t group = 0;
    int count = 0; // characters in the current group
    for (const char* p = text; written < room; ++p) {
        int sextet = SextetOf(*p);
        if (sextet < 0) break;
        group = (group << 6) | static_cast<uint32_t>(sextet);
        if (++count == 4) {
            uint8_t three[3] = {static_cast<uint8_t>(group >> 16), static_cast<uint8_t>(group >> 8),
                                static_cast<uint8_t>(group)};
            for (int k = 0; k < 3 && written < room; ++k) buffer[written++] = three[k];
            group = 0;
            count = 0;
        }
    }
    // A final group of k characters (2 or 3) gives k - 1 bytes.
    if (count >= 2) {
        group <<= 6 * (4 - count);
        uint8_t bytes[2] = {static_cast<uint8_t>(group >> 16), static_cast<uint8_t>(group >> 8)};
        for (int k = 0; k < count - 1 && written < room; ++k) buffer[written++] = bytes[k];
    }
    if (terminate) buffer[written] = 0;
    return written;
}

int32_t Base64_DecodedLength(const char* text) {
    if (text == nullptr) return 0;
    int64_t n = AlphabetRun(text);
    int64_t length = n / 4 * 3 + (n % 4 > 0 ? n % 4 - 1 : 0);
    return length > INT32_MAX ? INT32_MAX : static_cast<int32_t>(length);
}
