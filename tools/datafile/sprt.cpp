// SPRT: sprites. Offsets from the start of the chunk data:
//   0 u32 count n   4 + 4i: file offset of sprite entry i (0: an empty slot)
// Entry (on a 4-byte boundary): name, width, height, box left, right, bottom, top, transparent,
// smooth, preload, box mode, collision kind, x origin, y origin, then
// - plain layout: the frame count (0, then the real count, when asked), the entry offsets, the mask
//   count and the masks' bytes;
// - extended layout: -1, version, type, playback speed (f32), speed type, the sequence offset
//   (version 2 and up), the nine-slice offset (version 3 and up), then the type's block: bitmap (the
//   frame count, offsets, mask count, masks), vector (version, a page list from version 8 for SWF or
//   1 for shapes, the record), skeleton (page list, kind, 0, the JSON and atlas lengths, three words
//   or the page-record count, the texts (scrambled), the records); the sequence block (a word 1, then its
//   bytes) and the nine-slice block (ten words) follow the entry.
// Texture-page entry offsets are patched once TPAG is laid out.
#include "chunks.h"
#include "datafile/skeleton_text.h"

namespace datafile {

namespace {

void ScrambledText(ByteWriter& out, const std::string& text) {
    const std::vector<uint8_t> stored = SkeletonStoredText(text);
    out.Bytes(stored.data(), stored.size());
}

void PageList(BuildContext& ctx, const std::vector<int32_t>& entries, const std::string& where) {
    ctx.out.U32(static_cast<uint32_t>(entries.size()));
    for (int32_t e : entries) ctx.PageEntry(e, where);
}

void Masks(ByteWriter& out, const SpriteDef& s) {
    out.U32(static_cast<uint32_t>(s.masks.size()));
    for (const std::vector<uint8_t>& mask : s.masks) out.Bytes(mask.data(), mask.size());
}

void Entry(BuildContext& ctx, const SpriteDef& s) {
    ByteWriter& out = ctx.out;
    const std::string where = "sprite \"" + s.name + "\"";
    ctx.Str(s.name);
    for (int32_t v : {s.width, s.height, s.bboxLeft, s.bboxRight, s.bboxBottom, s.bboxTop}) out.I32(v);
    for (bool flag : {s.transparent, s.smooth, s.preload}) out.U32(flag ? 1 : 0);
    for (int32_t v : {s.bboxMode, s.collisionKind, s.xOrigin, s.yOrigin}) out.I32(v);
    if (s.version == 0) {
        if (s.zeroCount || s.frames.empty()) {
            out.I32(0);
            out.U32(static_cast<uint32_t>(s.frames.size()));
        } else {
            out.I32(static_cast<int32_t>(s.frames.size()));
        }
        for (int32_t e : s.frames) ctx.PageEntry(e, where);
        Masks(out, s);
        return;
    }
    out.I32(-1);
    out.U32(s.version);
    out.I32(s.type);
    out.F32(s.playbackSpeed);
    out.I32(s.playbackSpeedType);
    const uint32_t sequenceWord = s.version >= 2 ? out.Reserve32() : 0;
    const uint32_t nineSliceWord = s.version >= 3 ? out.Reserve32() : 0;
    switch (s.type) {
    case 1:
    case 3:
        out.U32(s.vectorVersion);
        if (s.vectorVersion >= (s.type == 1 ? 8u : 1u)) PageList(ctx, s.frames, where);
        out.Bytes(s.vectorRecord.data(), s.vectorRecord.size());
        break;
    case 2: {
        const SkeletonBlockDef& k = s.skeleton;
        PageList(ctx, s.frames, where);
        out.U32(k.kind);
        out.U32(0);
        out.U32(static_cast<uint32_t>(k.json.size()));
        out.U32(static_cast<uint32_t>(k.atlas.size()));
        if (k.kind <= 1) {
            for (uint32_t w : k.words) out.U32(w);
        } else {
            out.U32(static_cast<uint32_t>(k.pageRecords.size()));
        }
        ScrambledText(out, k.json);
        ScrambledText(out, k.atlas);
        if (k.kind > 1)
            for (const auto& record : k.pageRecords)
                for (uint32_t w : record) out.U32(w);
        break;
    }
    default:
        PageList(ctx, s.frames, where);
        Masks(out, s);
        break;
    }
    if (sequenceWord && s.sequence) {
        out.Align(4);
        out.Patch32(sequenceWord, out.Pos());
        out.U32(1);
        out.Bytes(s.sequence->data(), s.sequence->size());
    }
    if (nineSliceWord && s.nineSlice) {
        out.Align(4);
        out.Patch32(nineSliceWord, out.Pos());
        const NineSliceDef& n = *s.nineSlice;
        for (int32_t v : {n.left, n.top, n.right, n.bottom, n.enabled ? 1 : 0}) out.I32(v);
        for (int32_t mode : n.tileModes) out.I32(mode);
    }
}

} // namespace

void WriteSprt(BuildContext& ctx) {
    ByteWriter& out = ctx.out;
    const auto& sprites = ctx.game.sprites;
    out.U32(static_cast<uint32_t>(sprites.size()));
    const uint32_t table = out.Pos();
    out.Zeros(4 * sprites.size());
    for (size_t i = 0; i < sprites.size(); ++i) {
        if (!sprites[i]) continue;
        out.Align(4);
        out.Patch32(table + 4 * static_cast<uint32_t>(i), out.Pos());
        Entry(ctx, *sprites[i]);
    }
}

} // namespace datafile
