// A tiny reader of data files for the writer's tests, written from the file layouts and not from
// the writer: it walks the FORM container, finds chunks by tag and reads little-endian words and
// zero-terminated texts at file offsets. Out-of-range reads fail the test instead of crashing.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

struct ChunkInfo {
    std::string tag;
    uint32_t data = 0; // file offset of the chunk's data
    uint32_t size = 0;
};

class FileView {
public:
    explicit FileView(const std::vector<uint8_t>& bytes) : b_(bytes) {}

    uint32_t U32(uint32_t at) const {
        if (!Has(at, 4)) return 0;
        return uint32_t(b_[at]) | uint32_t(b_[at + 1]) << 8 | uint32_t(b_[at + 2]) << 16 |
               uint32_t(b_[at + 3]) << 24;
    }
    int32_t I32(uint32_t at) const { return static_cast<int32_t>(U32(at)); }
    uint16_t U16(uint32_t at) const { return Has(at, 2) ? uint16_t(b_[at] | b_[at + 1] << 8) : 0; }
    uint8_t U8(uint32_t at) const { return Has(at, 1) ? b_[at] : 0; }
    uint64_t U64(uint32_t at) const { return uint64_t(U32(at)) | uint64_t(U32(at + 4)) << 32; }
    float F32(uint32_t at) const {
        uint32_t w = U32(at);
        float f;
        std::memcpy(&f, &w, 4);
        return f;
    }
    // The zero-terminated text at a file offset; "<none>" for offset 0.
    std::string Text(uint32_t at) const {
        if (at == 0) return "<none>";
        std::string s;
        while (Has(at, 1) && b_[at] != 0) s += static_cast<char>(b_[at++]);
        EXPECT_TRUE(Has(at, 1)) << "text runs off the end of the file";
        return s;
    }
    // The text a string reference word points at.
    std::string TextAt(uint32_t wordAt) const { return Text(U32(wordAt)); }

    // Walks the container: FORM, its size, the chunks back to back with no alignment added.
    std::vector<ChunkInfo> Chunks() const {
        std::vector<ChunkInfo> chunks;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(b_.data()), 4), "FORM");
        EXPECT_EQ(U32(4), b_.size() - 8) << "FORM size";
        uint32_t at = 8;
        while (at < b_.size()) {
            ChunkInfo c;
            if (!Has(at, 8)) break;
            c.tag.assign(reinterpret_cast<const char*>(&b_[at]), 4);
            c.size = U32(at + 4);
            c.data = at + 8;
            EXPECT_TRUE(Has(c.data, c.size)) << c.tag << " runs past the end";
            chunks.push_back(c);
            at = c.data + c.size;
        }
        EXPECT_EQ(at, b_.size());
        return chunks;
    }

    ChunkInfo Chunk(const std::string& tag) const {
        for (const ChunkInfo& c : Chunks())
            if (c.tag == tag) return c;
        ADD_FAILURE() << "no chunk " << tag;
        return {};
    }
    bool HasChunk(const std::string& tag) const {
        for (const ChunkInfo& c : Chunks())
            if (c.tag == tag) return true;
        return false;
    }

    // STRG: the texts of the string table by index; each table entry points at a length word
    // with the text 4 bytes after it.
    std::vector<std::string> StringTable() const {
        ChunkInfo strg = Chunk("STRG");
        std::vector<std::string> texts;
        uint32_t count = U32(strg.data);
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t entry = U32(strg.data + 4 + 4 * i);
            std::string text = Text(entry + 4);
            EXPECT_EQ(U32(entry), text.size()) << "length word of string " << i;
            texts.push_back(text);
        }
        return texts;
    }

    const std::vector<uint8_t>& bytes() const { return b_; }

private:
    bool Has(uint32_t at, uint32_t n) const {
        bool ok = uint64_t(at) + n <= b_.size();
        EXPECT_TRUE(ok) << "read of " << n << " bytes at " << at << " past the end (" << b_.size() << ")";
        return ok;
    }
    const std::vector<uint8_t>& b_;
};
