// The encoder mirrors the decoder's state: the previous pixel (start 0, 0, 0, 255) and the table of
// 64 pixels, which only ops whose first bit is 1 write. For each pixel it takes, in this order:
// a run of the previous pixel (split at 8224), the index of the table slot the pixel hashes to when
// the slot holds it, the smallest difference op that reaches it, else set bytes for the bytes that
// changed.
#include "qiof_encoder.h"

#include <bzlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace datafile {

namespace {

struct Pixel {
    uint8_t c[4];
    bool operator==(const Pixel& o) const { return memcmp(c, o.c, 4) == 0; }
};

int Hash(const Pixel& p) {
    return (p.c[0] ^ p.c[1] ^ p.c[2] ^ p.c[3]) & 63;
}

bool Fits(int v, int bits) {
    return v >= -(1 << (bits - 1)) && v < (1 << (bits - 1));
}

void PutU16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Runs of 1 to 32 take one byte, of 33 to 8224 two; longer runs are split.
void Run(std::vector<uint8_t>& out, uint32_t count) {
    while (count > 0) {
        const uint32_t n = count > 8224 ? 8224 : count;
        if (n <= 32) {
            out.push_back(static_cast<uint8_t>(0x40 | (n - 1)));
        } else {
            out.push_back(static_cast<uint8_t>(0x60 | (n - 33) >> 8));
            out.push_back(static_cast<uint8_t>((n - 33) & 0xFF));
        }
        count -= n;
    }
}

std::vector<uint8_t> Plain(const uint8_t* rgba, uint16_t width, uint16_t height) {
    std::vector<uint8_t> out = {'f', 'i', 'o', 'q'};
    PutU16(out, width);
    PutU16(out, height);
    PutU32(out, 0);
    Pixel table[64] = {};
    Pixel prev = {{0, 0, 0, 255}};
    const uint64_t total = uint64_t(width) * height;
    uint32_t run = 0;
    for (uint64_t i = 0; i < total; ++i) {
        Pixel px;
        memcpy(px.c, rgba + i * 4, 4);
        if (px == prev) {
            ++run;
            continue;
        }
        Run(out, run);
        run = 0;
        const int slot = Hash(px);
        if (table[slot] == px) {
            out.push_back(static_cast<uint8_t>(slot));
            prev = px;
            continue;
        }
        int d[4];
        for (int c = 0; c < 4; ++c) d[c] = static_cast<int8_t>(static_cast<uint8_t>(px.c[c] - prev.c[c]));
        if (d[3] == 0 && Fits(d[0], 2) && Fits(d[1], 2) && Fits(d[2], 2)) {
            out.push_back(static_cast<uint8_t>(0x80 | (d[0] & 3) << 4 | (d[1] & 3) << 2 | (d[2] & 3)));
        } else if (d[3] == 0 && Fits(d[0], 5) && Fits(d[1], 4) && Fits(d[2], 4)) {
            out.push_back(static_cast<uint8_t>(0xC0 | (d[0] & 31)));
            out.push_back(static_cast<uint8_t>((d[1] & 15) << 4 | (d[2] & 15)));
        } else if (Fits(d[0], 5) && Fits(d[1], 5) && Fits(d[2], 5) && Fits(d[3], 5)) {
            const uint32_t bits = uint32_t(d[0] & 31) << 15 | uint32_t(d[1] & 31) << 10 |
                                  uint32_t(d[2] & 31) << 5 | uint32_t(d[3] & 31);
            out.push_back(static_cast<uint8_t>(0xE0 | bits >> 16));
            out.push_back(static_cast<uint8_t>(bits >> 8));
            out.push_back(static_cast<uint8_t>(bits));
        } else {
            uint8_t op = 0xF0;
            for (int c = 0; c < 4; ++c)
                if (d[c] != 0) op |= static_cast<uint8_t>(8 >> c);
            out.push_back(op);
            for (int c = 0; c < 4; ++c)
                if (d[c] != 0) out.push_back(px.c[c]);
        }
        table[slot] = px;
        prev = px;
    }
    Run(out, run);
    return out;
}

} // namespace

std::vector<uint8_t> EncodeQIOF(const uint8_t* rgba, uint16_t width, uint16_t height, bool wrap) {
    std::vector<uint8_t> plain = Plain(rgba, width, height);
    if (!wrap) return plain;
    // bzip2's bound: the input plus 1 % and 600 bytes.
    unsigned int packedSize = static_cast<unsigned int>(plain.size() + plain.size() / 100 + 600);
    std::vector<uint8_t> out = {'2', 'z', 'o', 'q'};
    PutU16(out, width);
    PutU16(out, height);
    PutU32(out, static_cast<uint32_t>(plain.size()));
    out.resize(12 + packedSize);
    if (BZ2_bzBuffToBuffCompress(reinterpret_cast<char*>(out.data() + 12), &packedSize,
                                 reinterpret_cast<char*>(plain.data()),
                                 static_cast<unsigned int>(plain.size()), 9, 0, 0) != BZ_OK) {
        std::fprintf(stderr, "EncodeQIOF: bzip2 failed\n");
        std::abort();
    }
    out.resize(12 + packedSize);
    return out;
}

} // namespace datafile
