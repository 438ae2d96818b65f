// GEN8: the header. Offsets from the start of the chunk data; the format version is byte 1.
//
//   0 u8 debug-log-off   1 u8 version   2 u16 0   4 u32 0
//   8 configuration name (0: none)   12 last instance id   16 second id counter
//   20 game id and four stored words   40 project name
//   versions below 8: 44 room count n, then n room indices (the header is at least 60 bytes)
//   versions 8 and above: 44..59 zero, 60 window width, 64 height, 68 option flags, 72 stored,
//     76 16-byte GUID, 92 stored word, 96 zero; then by version
//       8, 9   100 room order
//       10     100 display name (0: none), 104 room order
//       11     104 u64 stored, 112 room order
//       12     112 u64 second option word, 120 room order
//       13     120 stored, 124 room order
//       14+    124 stored, 128 room order, 40 zero bytes, then the game speed (f32)
// The room order is a count and that many room indices. The header ends where the version's
// last field ends: nothing is written that the version does not read.
#include "chunks.h"

namespace datafile {

static void WriteRoomOrder(BuildContext& ctx) {
    ctx.out.U32(static_cast<uint32_t>(ctx.roomOrder.size()));
    for (int32_t room : ctx.roomOrder) ctx.out.I32(room);
}

void WriteGen8(BuildContext& ctx) {
    const Gen8Header& h = ctx.game.gen8;
    ByteWriter& out = ctx.out;
    const uint32_t base = out.Pos();
    const uint8_t v = h.version;

    out.U8(h.debugLogOff);
    out.U8(v);
    out.U16(0);
    out.U32(0);
    ctx.OptStr(h.configName);
    out.I32(ctx.lastInstanceId);
    out.I32(h.lastTileId);
    for (uint32_t word : h.gameIdWords) out.U32(word);
    ctx.Str(h.projectName);
    if (v < 8) {
        WriteRoomOrder(ctx);
        while (out.Pos() < base + 60) out.U8(0);
        return;
    }
    out.Zeros(16);
    out.I32(h.windowWidth);
    out.I32(h.windowHeight);
    out.U32(h.optionFlags);
    out.U32(h.word72);
    out.Bytes(h.guid.data(), h.guid.size());
    out.U32(h.word92);
    out.U32(0);
    if (v < 10) return WriteRoomOrder(ctx);
    ctx.OptStr(h.displayName);
    if (v < 11) return WriteRoomOrder(ctx);
    out.U64(h.word104);
    if (v < 12) return WriteRoomOrder(ctx);
    out.U64(h.optionFlags2);
    if (v < 13) return WriteRoomOrder(ctx);
    out.U32(h.word120);
    if (v < 14) return WriteRoomOrder(ctx);
    out.U32(h.word124);
    WriteRoomOrder(ctx);
    out.Zeros(40);
    out.F32(h.gameSpeed);
}

} // namespace datafile
