#include "gfx/image/qiof.h"

#include <bzlib.h>

#include <climits>
#include <cstring>

#include "gfx/image/decode_job.h"

namespace {

using image_detail::AllocBlock;
using image_detail::FreeBlock;

constexpr size_t kHeaderSize = 12;
// The largest op: set bytes with all four bits, 5 bytes for one pixel.
constexpr uint64_t kMaxBytesPerPixel = 5;

uint16_t U16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}
uint32_t U32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

bool IsMagic(const uint8_t* p, const char* magic) {
    return memcmp(p, magic, 4) == 0;
}

// N-bit two's complement fields.
constexpr uint32_t S2(uint32_t v) {
    return static_cast<uint32_t>(static_cast<int>(v & 3) - static_cast<int>((v & 2) << 1));
}
inline uint32_t S4(uint32_t v) {
    return static_cast<uint32_t>(static_cast<int>(v & 15) - static_cast<int>((v & 8) << 1));
}
inline uint32_t S5(uint32_t v) {
    return static_cast<uint32_t>(static_cast<int>(v & 31) - static_cast<int>((v & 16) << 1));
}

// A pixel is one word, R in the low byte. Differences are added byte by byte without carries
// between the bytes (each wraps modulo 256).
inline uint32_t AddBytes(uint32_t p, uint32_t d) {
    return ((p & 0x7F7F7F7Fu) + (d & 0x7F7F7F7Fu)) ^ ((p ^ d) & 0x80808080u);
}
inline uint32_t Delta(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    return (r & 0xFF) | (g & 0xFF) << 8 | (b & 0xFF) << 16 | (a & 0xFF) << 24;
}
inline uint32_t Slot(uint32_t p) {
    const uint32_t x = p ^ (p >> 16);
    return (x ^ (x >> 8)) & 63;
}

// The word each small-difference op adds.
struct SmallDeltas {
    uint32_t word[64];
    constexpr SmallDeltas() : word() {
        for (uint32_t op = 0; op < 64; ++op)
            word[op] = (S2(op >> 4) & 0xFF) | (S2(op >> 2) & 0xFF) << 8 | (S2(op) & 0xFF) << 16;
    }
};
constexpr SmallDeltas kSmallDeltas;

// Runs the pixel stream into `out` (total pixels); reads op bytes only while input remains and
// stops at the last pixel. Pixels the stream does not reach are transparent black.
void DecodeStream(const uint8_t* in, size_t size, uint32_t* out, uint64_t total) {
    uint32_t table[64] = {};
    uint32_t p = 0xFF000000u; // R = G = B = 0, A = 255
    uint64_t written = 0;
    size_t i = 0;
    while (written < total && i < size) {
        const uint32_t op = in[i++];
        if (op < 0x80) {
            if (op < 0x40) {
                p = table[op];
                out[written++] = p;
                continue;
            }
            uint64_t count;
            if (op < 0x60) {
                count = (op & 31) + 1;
            } else {
                if (i >= size) break;
                count = ((op & 31) << 8) + in[i++] + 33;
            }
            // A run past the last pixel fills what is left; the loop then ends.
            if (count > total - written) count = total - written;
            for (uint64_t k = 0; k < count; ++k) out[written + k] = p;
            written += count;
            continue;
        }
        if (op < 0xC0) {
            p = AddBytes(p, kSmallDeltas.word[op & 63]);
        } else if (op < 0xE0) {
            if (i >= size) break;
            const uint32_t gb = in[i++];
            p = AddBytes(p, Delta(S5(op), S4(gb >> 4), S4(gb), 0));
        } else if (op < 0xF0) {
            if (size - i < 2) break;
            const uint32_t bits = (op & 15) << 16 | static_cast<uint32_t>(in[i]) << 8 | in[i + 1];
            i += 2;
            p = AddBytes(p, Delta(S5(bits >> 15), S5(bits >> 10), S5(bits >> 5), S5(bits)));
        } else {
            const size_t need = ((op >> 3) & 1) + ((op >> 2) & 1) + ((op >> 1) & 1) + (op & 1);
            if (size - i < need) break;
            if (op & 8) p = (p & 0xFFFFFF00u) | in[i++];
            if (op & 4) p = (p & 0xFFFF00FFu) | static_cast<uint32_t>(in[i++]) << 8;
            if (op & 2) p = (p & 0xFF00FFFFu) | static_cast<uint32_t>(in[i++]) << 16;
            if (op & 1) p = (p & 0x00FFFFFFu) | static_cast<uint32_t>(in[i++]) << 24;
        }
        table[Slot(p)] = p;
        out[written++] = p;
    }
    if (written < total) memset(out + written, 0, (total - written) * 4);
}

void* BzAlloc(void*, int items, int size) {
    if (items < 0 || size < 0) return nullptr;
    return AllocBlock(static_cast<uint64_t>(items) * static_cast<uint64_t>(size));
}
void BzFree(void*, void* block) {
    FreeBlock(block);
}

// Unwraps a bzip2 stream into `out` (capacity bytes) in small-memory mode, silently -> the bytes
// produced, or -1 unless the stream ends whole inside the capacity.
int64_t Unwrap(const uint8_t* in, size_t size, uint8_t* out, uint32_t capacity) {
    if (size > UINT_MAX) return -1;
    bz_stream stream;
    memset(&stream, 0, sizeof stream);
    stream.bzalloc = BzAlloc;
    stream.bzfree = BzFree;
    if (BZ2_bzDecompressInit(&stream, 0, 1) != BZ_OK) return -1;
    stream.next_in = const_cast<char*>(reinterpret_cast<const char*>(in));
    stream.avail_in = static_cast<unsigned int>(size);
    stream.next_out = reinterpret_cast<char*>(out);
    stream.avail_out = capacity;
    const int result = BZ2_bzDecompress(&stream);
    const uint32_t left = stream.avail_out;
    BZ2_bzDecompressEnd(&stream);
    return result == BZ_STREAM_END ? static_cast<int64_t>(capacity - left) : -1;
}

uint32_t* DecodeForJob(const uint8_t* bytes, size_t size, uint8_t, int32_t* width, int32_t* height) {
    return QIOF_Decode(bytes, size, width, height);
}

} // namespace

uint32_t* QIOF_Decode(const void* data, size_t size, int32_t* width, int32_t* height) {
    *width = *height = -1;
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (!bytes || size < kHeaderSize) return nullptr;
    const bool wrapped = IsMagic(bytes, "2zoq");
    if (!wrapped && !IsMagic(bytes, "fioq")) return nullptr;
    const int32_t w = U16(bytes + 4), h = U16(bytes + 6);
    if (!image_detail::SizeAllowed(w, h)) return nullptr;

    const uint8_t* stream = bytes + kHeaderSize;
    size_t streamSize = size - kHeaderSize;
    uint8_t* inner = nullptr;
    if (wrapped) {
        // The header's size is trusted no further than the largest plain image of this size.
        const uint32_t unwrapped = U32(bytes + 8);
        if (unwrapped < kHeaderSize ||
            unwrapped > kHeaderSize + kMaxBytesPerPixel * uint64_t(w) * uint64_t(h))
            return nullptr;
        inner = static_cast<uint8_t*>(AllocBlock(unwrapped));
        if (!inner) return nullptr;
        const int64_t produced = Unwrap(stream, streamSize, inner, unwrapped);
        if (produced < static_cast<int64_t>(kHeaderSize) || !IsMagic(inner, "fioq") || U16(inner + 4) != w ||
            U16(inner + 6) != h) {
            FreeBlock(inner);
            return nullptr;
        }
        stream = inner + kHeaderSize;
        streamSize = static_cast<size_t>(produced) - kHeaderSize;
    }
    uint32_t* pixels = image_detail::AllocPixels(w, h, false);
    if (pixels) DecodeStream(stream, streamSize, pixels, uint64_t(w) * uint64_t(h));
    FreeBlock(inner);
    if (!pixels) return nullptr;
    *width = w;
    *height = h;
    return pixels;
}

bool QIOF_GetSize(const void* data, size_t size, int32_t* width, int32_t* height) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (!bytes || size < kHeaderSize) return false;
    *width = U16(bytes + 4);
    *height = U16(bytes + 6);
    return true;
}

bool QIOF_DecodeAsync(const void* bytes, size_t size, ImageDecodedCallback callback, void* user,
                      int32_t token, uint8_t option) {
    return ImageJob_Submit(DecodeForJob, bytes, size, callback, user, token, option);
}
