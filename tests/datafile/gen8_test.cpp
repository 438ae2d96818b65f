// GEN8: the header's fields and where the room order and the later fields sit by format version.
#include "datafile/datafile_writer.h"
#include "datafile/file_view.h"

using namespace datafile;

namespace {

DataFileWriter HeaderGame(uint8_t version) {
    DataFileWriter w;
    Gen8Header& h = w.Gen8();
    h.version = version;
    h.debugLogOff = 0;
    h.projectName = "Proj";
    h.displayName = "Shown";
    h.lastTileId = 10000123;
    h.gameIdWords = {7, 8, 9, 10, 11};
    h.windowWidth = 1280;
    h.windowHeight = 720;
    h.optionFlags = 0x4061;
    h.word72 = 0x72;
    for (int i = 0; i < 16; ++i) h.guid[i] = static_cast<uint8_t>(0xA0 + i);
    h.word92 = 0x92;
    h.word104 = 0x1122334455667788ull;
    h.optionFlags2 = 0x4;
    h.word120 = 0x120;
    h.word124 = 0x124;
    h.roomOrder = std::vector<int32_t>{5, 2, 7};
    h.gameSpeed = 45.5f;
    return w;
}

struct VersionCase {
    uint8_t version;
    uint32_t roomCountAt; // where the room order's count sits
    uint32_t headerSize;  // where the version's last field ends
};

// The room order moves as each version adds a field before it.
const VersionCase kVersions[] = {
    {7, 44, 60}, // 44 + 4 + 12 = 60: the 16-byte field below version 8
    {8, 100, 100 + 16},
    {9, 100, 100 + 16},
    {10, 104, 104 + 16},
    {11, 112, 112 + 16},
    {12, 120, 120 + 16},
    {13, 124, 124 + 16},
    {14, 128, 128 + 16 + 44}, // 40 unused bytes, then the game speed
    {17, 128, 128 + 16 + 44},
};

TEST(DataFileGen8, LayoutByFormatVersion) {
    for (const VersionCase& c : kVersions) {
        SCOPED_TRACE("version " + std::to_string(c.version));
        std::vector<uint8_t> bytes = HeaderGame(c.version).Build();
        FileView f(bytes);
        ChunkInfo gen8 = f.Chunk("GEN8");
        const uint32_t g = gen8.data;
        EXPECT_EQ(gen8.size, c.headerSize);

        EXPECT_EQ(f.U8(g + 0), 0);
        EXPECT_EQ(f.U8(g + 1), c.version);
        EXPECT_EQ(f.U32(g) >> 8 & 0xFF, c.version) << "version as bits 8-15 of the first word";
        EXPECT_EQ(f.U16(g + 2), 0);
        EXPECT_EQ(f.U32(g + 4), 0u);
        EXPECT_EQ(f.U32(g + 8), 0u) << "no configuration name";
        EXPECT_EQ(f.I32(g + 12), 100000) << "no instances placed";
        EXPECT_EQ(f.I32(g + 16), 10000123);
        for (uint32_t i = 0; i < 5; ++i) EXPECT_EQ(f.U32(g + 20 + 4 * i), 7 + i);
        EXPECT_EQ(f.TextAt(g + 40), "Proj");

        EXPECT_EQ(f.U32(g + c.roomCountAt), 3u);
        EXPECT_EQ(f.I32(g + c.roomCountAt + 4), 5);
        EXPECT_EQ(f.I32(g + c.roomCountAt + 8), 2);
        EXPECT_EQ(f.I32(g + c.roomCountAt + 12), 7);
        if (c.version < 8) continue;

        for (uint32_t at = 44; at < 60; at += 4) EXPECT_EQ(f.U32(g + at), 0u);
        EXPECT_EQ(f.I32(g + 60), 1280);
        EXPECT_EQ(f.I32(g + 64), 720);
        EXPECT_EQ(f.U32(g + 68), 0x4061u);
        EXPECT_EQ(f.U32(g + 72), 0x72u);
        for (uint32_t i = 0; i < 16; ++i) EXPECT_EQ(f.U8(g + 76 + i), 0xA0 + i);
        EXPECT_EQ(f.U32(g + 92), 0x92u);
        EXPECT_EQ(f.U32(g + 96), 0u);
        if (c.version >= 10) {
            EXPECT_EQ(f.TextAt(g + 100), "Shown");
        }
        if (c.version >= 11) {
            EXPECT_EQ(f.U64(g + 104), 0x1122334455667788ull);
        }
        if (c.version >= 12) {
            EXPECT_EQ(f.U64(g + 112), 0x4ull);
        }
        if (c.version >= 13) {
            EXPECT_EQ(f.U32(g + 120), 0x120u);
        }
        if (c.version >= 14) {
            EXPECT_EQ(f.U32(g + 124), 0x124u);
            for (uint32_t at = 132 + 12; at < 172 + 12; at += 4) EXPECT_EQ(f.U32(g + at), 0u);
            EXPECT_EQ(f.F32(g + 172 + 4 * 3), 45.5f);
        }
    }
}

TEST(DataFileGen8, OptionalTextsAreZeroWhenEmpty) {
    DataFileWriter w = HeaderGame(17);
    w.Gen8().displayName.clear();
    w.Gen8().configName = "Release";
    std::vector<uint8_t> bytes = w.Build();
    FileView f(bytes);
    uint32_t g = f.Chunk("GEN8").data;
    EXPECT_EQ(f.TextAt(g + 8), "Release");
    EXPECT_EQ(f.U32(g + 100), 0u);
}

TEST(DataFileGen8, InstanceCountersAndDefaultRoomOrder) {
    DataFileWriter w;
    w.AddObject("o");
    w.AddRoom("a").Instance(0, 0, "o").id = 100040;
    w.AddRoomGap();
    RoomDef& b = w.AddRoom("b");
    b.Instance(0, 0, "o"); // takes 100001
    b.Instance(0, 0, "o"); // takes 100002
    {
        std::vector<uint8_t> bytes = w.Build();
        FileView f(bytes);
        uint32_t g = f.Chunk("GEN8").data;
        EXPECT_EQ(f.I32(g + 12), 100040) << "the highest placed id";
        // Unset room order: every room in index order, gaps left out.
        EXPECT_EQ(f.U32(g + 128), 2u);
        EXPECT_EQ(f.I32(g + 132), 0);
        EXPECT_EQ(f.I32(g + 136), 2);
    }
    w.Gen8().lastInstanceId = 200000;
    std::vector<uint8_t> bytes = w.Build();
    FileView f(bytes);
    EXPECT_EQ(f.I32(f.Chunk("GEN8").data + 12), 200000);
}

} // namespace
