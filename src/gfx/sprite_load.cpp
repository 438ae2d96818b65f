// SPRT: the sprites of the data file. Offsets count from the start of the file; 0 means none.
//
// Chunk: u32 count n, then n u32 entry offsets (0: an empty slot).
// Entry: 0 name, 4 width, 8 height, 12 box left, 16 box right, 20 box bottom, 24 box top,
//   28 transparent, 32 smooth, 36 preload, 40 box mode, 44 collision kind, 48 x origin, 52 y origin,
//   56 frame count, or -1 for the extended layout:
//   60 version (1 to 3), 64 type, 68 playback speed (f32), 72 speed type, 76 sequence offset
//   (version 2 and up), 80 nine-slice offset (version 3); the type's block follows the last word.
// Bitmap block: (plain layout: the count at 56, and when it is 0 the next word) frame count,
//   that many texture-page entry offsets, mask count, the masks back to back: each
//   (bottom - top + 1) rows of ((right - left + 1) + 7) >> 3 bytes.
// Vector blocks: a version word; type 1 from version 8, type 3 from version 1: a count and that
//   many entry offsets (kept in `frames`); then the vector record (vector_sprite_load.cpp).
// Skeleton block: a count and that many entry offsets (the atlas pages); then kind, a word not read,
//   the JSON length and the atlas length; kinds 0 and 1: three words, the JSON, the atlas; kinds 2
//   and 3: a page-record count, the JSON, the atlas, the records (three words each).
// Nine-slice block: left, top, right, bottom, enabled, five tile modes (i32 each).
//
// Texture-page entries and mask bits are used in place. Every count, offset and length is checked
// against the file before it is used: a damaged entry fails the load, naming its sprite.
#include <cinttypes>

#include "base/data_file.h"
#include "gfx/nine_slice.h"
#include "gfx/skeleton_sprite.h"
#include "gfx/sprite.h"
#include "gfx/sprite_internal.h"
#include "gfx/tpage_entry.h"

namespace {

constexpr uint64_t kHeaderSize = 60;

// A bounded reader over the entry, failing with the first reason.
class Reader {
public:
    Reader(const FileView& file, uint64_t at) : file_(file), at_(at) {}

    bool Word(uint32_t* out, const char* what) {
        if (!file_.Has(at_, 4)) return Fail(what);
        *out = file_.U32(at_);
        at_ += 4;
        return true;
    }
    // Skips bytes the reader does not use -> false when they run past the file.
    bool Skip(uint64_t bytes, const char* what) {
        if (!file_.Has(at_, bytes)) return Fail(what);
        at_ += bytes;
        return true;
    }
    // A count and that many texture-page entry offsets; an offset of 0 is a null entry.
    bool EntryList(std::vector<TPageEntry*>* out, const char* what) {
        uint32_t count;
        if (!Word(&count, what)) return false;
        if (!file_.Has(at_, uint64_t(count) * 4)) return Fail(what);
        out->reserve(count);
        for (uint32_t i = 0; i < count; ++i) {
            const uint32_t entry = file_.U32(at_ + 4ull * i);
            if (entry != 0 && (!file_.Has(entry, sizeof(TPageEntry)) || entry % alignof(TPageEntry) != 0))
                return Fail("a texture-page entry lies outside the file or off its 2-byte alignment");
            out->push_back(entry ? reinterpret_cast<TPageEntry*>(file_.Base() + entry) : nullptr);
        }
        at_ += uint64_t(count) * 4;
        return true;
    }
    uint64_t At() const { return at_; }
    const char* Error() const { return error_; }

private:
    bool Fail(const char* what) {
        error_ = what;
        return false;
    }
    const FileView& file_;
    uint64_t at_;
    const char* error_ = nullptr;
};

} // namespace

bool CSprite::LoadFromChunk(const FileView& file, uint64_t entry, const char** error) {
    *error = nullptr;
    auto fail = [error](const char* why) {
        *error = why;
        return false;
    };
    Clear();
    if (!file.Has(entry, kHeaderSize)) return fail("the entry's header runs past the end of the file");
    width = file.I32(entry + 4);
    height = file.I32(entry + 8);
    bboxLeft = float(file.I32(entry + 12));
    bboxRight = float(file.I32(entry + 16));
    bboxBottom = float(file.I32(entry + 20));
    bboxTop = float(file.I32(entry + 24));
    transparent = file.U32(entry + 28) != 0;
    smooth = file.U32(entry + 32) != 0;
    preload = file.U32(entry + 36) != 0;
    bboxMode = file.I32(entry + 40);
    collisionKind = file.I32(entry + 44);
    xOrigin = file.I32(entry + 48);
    yOrigin = file.I32(entry + 52);
    const int32_t count = file.I32(entry + 56);
    fromDataFile = 1;
    fileMasks = nullptr;
    fileMaskCount = 0;

    Reader r(file, entry + 56);
    uint32_t nineSliceOffset = 0;
    bool bitmapBlock = true;
    if (count != -1) {
        type = SPRITE_TYPE_BITMAP;
        // The count at 56 opens the frame block; a count of 0 is followed by the real one.
        if (count == 0) r.Skip(4, "");
    } else {
        r.Skip(4, "");
        uint32_t version = 0, kind = 0, speedType = 0;
        if (!r.Word(&version, "the extended header runs past the end of the file") ||
            !r.Word(&kind, "the extended header runs past the end of the file"))
            return fail(r.Error());
        if (version < 1 || version > 3) return fail("the extended layout's version is not 1 to 3");
        if (kind > SPRITE_TYPE_SVG) return fail("the sprite type is not 0 to 3");
        if (!file.Has(r.At(), 8)) return fail("the extended header runs past the end of the file");
        playbackSpeed = file.F32(r.At());
        r.Skip(4, "");
        r.Word(&speedType, "");
        playbackSpeedType = static_cast<int32_t>(speedType);
        type = static_cast<int32_t>(kind);
        if (version >= 2 && !r.Word(&sequenceOffset, "the sequence offset runs past the end of the file"))
            return fail(r.Error());
        if (version >= 3 && !r.Word(&nineSliceOffset, "the nine-slice offset runs past the end of the file"))
            return fail(r.Error());
        bitmapBlock = type == SPRITE_TYPE_BITMAP;
    }

    if (bitmapBlock) {
        if (!r.EntryList(&frames, "the frame table runs past the end of the file")) return fail(r.Error());
        frameCount = static_cast<int32_t>(frames.size());
        uint32_t masks;
        if (!r.Word(&masks, "the mask count runs past the end of the file")) return fail(r.Error());
        fileMaskCount = static_cast<int32_t>(masks);
        masksPerFrame = static_cast<int32_t>(masks) == frameCount ? 1 : 0;
        if (static_cast<int32_t>(masks) > 0) {
            // A box turned inside out has no mask rows.
            const int64_t rows = int64_t(bboxBottom - bboxTop + 1.0f);
            const int64_t rowBytes = (int64_t(bboxRight - bboxLeft + 1.0f) + 7) >> 3;
            if (rows > 0 && rowBytes > 0) {
                const unsigned __int128 bytes =
                    (unsigned __int128)masks * uint64_t(rows) * uint64_t(rowBytes);
                if (bytes > file.Size() || !file.Has(r.At(), uint64_t(bytes)))
                    return fail("the collision masks run past the end of the file");
                fileMasks = file.Base() + r.At();
            } else {
                fileMaskCount = 0;
            }
        }
        ComputeCullRadius();
    } else if (type == SPRITE_TYPE_SKELETON) {
        if (!r.EntryList(&frames, "the atlas page table runs past the end of the file"))
            return fail(r.Error());
        uint32_t kind, unused, jsonLength, atlasLength;
        const char* header = "the skeleton header runs past the end of the file";
        if (!r.Word(&kind, header) || !r.Word(&unused, header) || !r.Word(&jsonLength, header) ||
            !r.Word(&atlasLength, header))
            return fail(r.Error());
        uint32_t words[3] = {}, pages = 0;
        if (kind <= 1) {
            for (uint32_t& w : words)
                if (!r.Word(&w, header)) return fail(r.Error());
        } else if (kind <= 3) {
            if (!r.Word(&pages, header)) return fail(r.Error());
        }
        const uint64_t texts = r.At();
        if (kind <= 3 && !r.Skip(uint64_t(jsonLength) + atlasLength + uint64_t(pages) * 12,
                                 "the skeleton's texts run past the end of the file"))
            return fail(r.Error());
        frameCount = kSkeletonFrameCount;
        if (kind <= 3) {
            // Restored from copies: the file image keeps the stored texts.
            std::vector<uint8_t> json(file.Base() + texts, file.Base() + texts + jsonLength);
            std::vector<uint8_t> atlas(file.Base() + texts + jsonLength,
                                       file.Base() + texts + jsonLength + atlasLength);
            if (kind <= 1) {
                skeleton = CSkeletonSprite_LoadFromEntry(json.data(), atlas.data(), jsonLength, atlasLength,
                                                         words[0], words[1], words[2],
                                                         frames.empty() ? nullptr : frames[0]);
            } else {
                skeleton = CSkeletonSprite_LoadFromEntryPages(
                    json.data(), atlas.data(), jsonLength, atlasLength,
                    file.Base() + texts + jsonLength + atlasLength, pages, *this);
            }
        }
    } else {
        uint32_t version;
        if (!r.Word(&version, "the vector block runs past the end of the file")) return fail(r.Error());
        const bool listed = type == SPRITE_TYPE_SWF ? version >= 8 : version >= 1;
        if (listed && !r.EntryList(&frames, "the vector block's page table runs past the end of the file"))
            return fail(r.Error());
        // The record has no length of its own: it is bounded by the end of the file.
        const uint8_t* record = file.Base() + r.At();
        const size_t size = size_t(file.Size() - r.At());
        const char* why = nullptr;
        const bool loaded = type == SPRITE_TYPE_SWF
                                ? LoadSWF(record, size, xOrigin, yOrigin, &why)
                                : LoadVectorShapes(record, size, xOrigin, yOrigin, int32_t(version), &why);
        if (!loaded) return fail(why ? why : "the vector record is missing");
    }

    // LEAST(sequence): the sequence is built from its block once sequences load; its offset is kept.
    if (sequenceOffset != 0 && !file.Has(uint64_t(sequenceOffset) + 4, 4))
        return fail("the sequence block lies outside the file");
    if (nineSliceOffset != 0) {
        if (!file.Has(nineSliceOffset, 40)) return fail("the nine-slice block runs past the end of the file");
        auto* data = new CNineSliceData;
        data->left = file.I32(nineSliceOffset);
        data->top = file.I32(nineSliceOffset + 4ull);
        data->right = file.I32(nineSliceOffset + 8ull);
        data->bottom = file.I32(nineSliceOffset + 12ull);
        data->enabled = file.I32(nineSliceOffset + 16ull) != 0;
        for (int i = 0; i < 5; ++i) data->tileModes[i] = file.I32(nineSliceOffset + 20ull + 4ull * i);
        data->meshDirty = true;
        SetNineSlice(data);
    }
    return true;
}

bool Sprite_LoadChunk(const DataChunk& chunk) {
    const FileView& v = g_DataFile.view;
    Sprite_Clear();
    SkeletonSprite_ResetErrors();
    if (chunk.size < 4)
        return DataFile_Error("SPRT at offset %" PRIu64 " is too short for its count", chunk.header);
    const uint32_t count = v.U32(chunk.offset);
    if (count > (chunk.size - 4) / 4)
        return DataFile_Error("SPRT at offset %" PRIu64 " lists %u sprites but holds room for %u",
                              chunk.header, count, (chunk.size - 4) / 4);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t entry = v.U32(chunk.offset + 4 + 4ull * i);
        if (entry == 0) {
            Sprite_AddLoaded(nullptr, nullptr);
            continue;
        }
        if (!v.Has(entry, 4))
            return DataFile_Error("sprite %u's entry at %u lies outside the file", i, entry);
        const char* name = v.Text(v.U32(entry));
        if (!name) return DataFile_Error("sprite %u's name lies outside the file", i);
        auto* sprite = new CSprite;
        const char* error = nullptr;
        if (!sprite->LoadFromChunk(v, entry, &error)) {
            delete sprite;
            return DataFile_Error("sprite %u \"%s\": %s", i, name, error);
        }
        if (sprite->type == SPRITE_TYPE_SKELETON && (!sprite->skeleton || !sprite->skeleton->IsValid())) {
            // The sprite stays with its invalid skeleton; start-up reports the count.
            SkeletonSprite_ReportInvalid(name, sprite->skeleton ? sprite->skeleton->error.c_str()
                                                                : "unknown skeleton data kind");
        }
        Sprite_AddLoaded(sprite, name);
    }
    return true;
}
