// The game data file in memory, bounded reads of it, and what the two passes over it leave behind.
//
// Layout (little-endian): "FORM", u32 size of the rest of the file, then chunks back to back, each
// {4-letter tag, u32 data size, data}. Every offset inside chunks counts from the start of the
// file; a text reference is the offset of a zero-terminated UTF-8 text (0: none). Loaders read the
// image in place and keep pointers into it, so it lives until the next game is loaded.
//
// Every read goes through FileView, which refuses ranges outside the image, and every failure is
// reported by DataFile_Error with the file's name and what is wrong: a damaged file gives an error
// and a failed load, never a read or write outside the image.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

class FileView {
public:
    FileView() = default;
    FileView(uint8_t* base, uint64_t size) : base_(base), size_(size) {}

    uint8_t* Base() const { return base_; }
    uint64_t Size() const { return size_; }
    // [offset, offset + length) lies inside the image.
    bool Has(uint64_t offset, uint64_t length) const { return offset <= size_ && length <= size_ - offset; }

    // Unchecked reads: the caller has checked Has(offset, width).
    uint8_t U8(uint64_t offset) const { return base_[offset]; }
    uint16_t U16(uint64_t offset) const { return Read<uint16_t>(offset); }
    uint32_t U32(uint64_t offset) const { return Read<uint32_t>(offset); }
    int32_t I32(uint64_t offset) const { return Read<int32_t>(offset); }
    uint64_t U64(uint64_t offset) const { return Read<uint64_t>(offset); }
    float F32(uint64_t offset) const { return Read<float>(offset); }
    void PutU32(uint64_t offset, uint32_t v) const { memcpy(base_ + offset, &v, 4); }

    // The zero-terminated text at a file offset, or null when the offset is 0, outside the image,
    // or the text has no terminator inside it.
    const char* Text(uint64_t offset) const {
        if (offset == 0 || offset >= size_) return nullptr;
        return memchr(base_ + offset, 0, size_ - offset) ? reinterpret_cast<const char*>(base_ + offset)
                                                         : nullptr;
    }

private:
    template <typename T>
    T Read(uint64_t offset) const {
        T v;
        memcpy(&v, base_ + offset, sizeof v);
        return v;
    }
    uint8_t* base_ = nullptr;
    uint64_t size_ = 0;
};

// A chunk as the walk over the container finds it: its data lies inside the image.
struct DataChunk {
    uint32_t tag;    // the four letters as a little-endian word
    uint64_t header; // file offset of the tag
    uint64_t offset; // file offset of the data
    uint32_t size;   // data size
};

constexpr uint32_t ChunkTag(const char (&tag)[5]) {
    return static_cast<uint32_t>(static_cast<uint8_t>(tag[0])) |
           static_cast<uint32_t>(static_cast<uint8_t>(tag[1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(tag[2])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(tag[3])) << 24;
}
// The tag as text for messages; bytes outside printable ASCII become '?'.
std::string ChunkTagText(uint32_t tag);

// Walks the chunks of a FORM image: Next gives each chunk in file order and false at the end or
// when the next header or data would run past the image (Failed() then says so, reported).
class ChunkWalk {
public:
    explicit ChunkWalk(const FileView& view) : view_(view) {}
    bool Next(DataChunk& chunk);
    bool Failed() const { return failed_; }

private:
    FileView view_;
    uint64_t next_ = 8;
    bool failed_ = false;
};

// What the passes leave behind for the loaders and for later use.
struct DataFileState {
    FileView view;
    std::string path; // for messages

    // STRG
    uint64_t stringTable = 0; // file offset of the first entry offset
    uint32_t stringCount = 0;

    // GEN8
    uint64_t gen8 = 0; // file offset of the header data; 0 before GEN8
    uint32_t gen8Size = 0;
    uint8_t version = 0;
    bool newFormat = false; // version 15 and above: the newer FUNC, VARI and CODE layouts

    // CODE (byte code only)
    bool codePresent = false;
    uint64_t codeTable = 0; // file offset of the first record offset
    uint32_t codeCount = 0;
    bool codeNewFormat = false; // the layout the records were checked with
    // The byte code of every record, sorted and merged [begin, end) file ranges: the only words
    // the VARI and FUNC chains may patch, so a damaged chain cannot rewrite a checked structure.
    std::vector<std::pair<uint64_t, uint64_t>> codeRanges;

    // VARI
    uint64_t vari = 0;
    uint32_t variWords = 0;
    bool variablesFromFile = false; // VARI made the variable tables for this file

    // GLOB and TXEN: code indices
    std::vector<int32_t> globalInit;
    std::vector<int32_t> gameEnd;

    // TPAG
    uint64_t tpag = 0;
    uint32_t tpagSize = 0;

    // FEAT
    std::vector<const char*> features;

    // TXTR: texture ids by record index
    std::vector<int32_t> textureIds;

    // Chunks whose loaders belong to subsystems still to come: kept for them in file order.
    std::vector<DataChunk> deferred;
};

extern DataFileState g_DataFile;

// Starts the state for an image (the previous game's state is dropped).
void DataFile_Begin(uint8_t* image, uint64_t size, const char* path);

// Checks the container: "FORM" and a size field that is the image size minus 8 (reported).
bool DataFile_CheckForm(const FileView& view);

// [offset, offset + length) lies inside the byte code of the CODE records / shares a byte with it.
bool DataFile_InCode(uint64_t offset, uint64_t length);
bool DataFile_TouchesCode(uint64_t offset, uint64_t length);

// The first deferred chunk with the tag, or null.
const DataChunk* DataFile_DeferredChunk(uint32_t tag);

// Reports a damaged data file on the error console ("Error in data file <path>: <what>") and
// returns false. The text of the last report stays readable for callers and tests.
bool DataFile_Error(const char* format, ...) __attribute__((format(printf, 1, 2)));
const std::string& DataFile_LastError();
void DataFile_ClearError();

// A text reference read from a word of the image: the word's offset must be inside the image and
// the text it names terminated inside it. `what` names the reference in the report.
bool DataFile_ReadText(uint64_t wordOffset, const char* what, const char** text);
