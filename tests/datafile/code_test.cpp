// CODE records and the occurrence chains of VARI and FUNC, read the way the loader walks them.
#include "datafile/datafile_writer.h"
#include "datafile/file_view.h"
#include "datafile/sample_bytecode.h"

using namespace datafile;

namespace {

DataFileWriter BytecodeGame(uint8_t version) {
    DataFileWriter w;
    w.Gen8().version = version;
    Bytecode main;
    main.code = SampleCode();
    main.locals = 3;
    main.argWord = 0x2002; // 2 arguments, flag bit 13
    w.AddCode("gml_main", main);
    w.AddCode("gml_compiled_only");
    Bytecode other;
    other.code = SampleCode();
    w.AddCode("gml_other", other);
    VariableDef& x = w.AddVariable("x", -6);
    x.uses = {{"gml_other", 0}, {"gml_main", 0}}; // a link running back
    VariableDef& score = w.AddVariable("score", -5);
    score.uses = {{"gml_other", 16}}; // the pushref operand, as a variable use here
    w.AddVariable("unused");
    FunctionDef& f = w.AddFunction("show_debug_message");
    f.uses = {{"gml_other", 8}, {"gml_main", 8}};
    w.AddFunction("scr_ref").uses = {{"gml_main", 16}};
    return w;
}

// The loader's walk of a chain from `first`, `count` long, before format 15 shifted to the word
// after each address: returns each patched word's position and the link it held.
std::vector<std::pair<uint32_t, int32_t>> Walk(const FileView& f, uint32_t first, uint32_t count,
                                               int linkBits, bool newer) {
    std::vector<std::pair<uint32_t, int32_t>> visited;
    uint32_t at = first;
    for (uint32_t k = 0; k < count; ++k) {
        uint32_t word = newer ? at : at + 4;
        uint32_t raw = f.U32(word);
        int32_t link = linkBits == 32 ? int32_t(raw) : int32_t(raw << (32 - linkBits)) >> (32 - linkBits);
        visited.emplace_back(word, link);
        at += link;
    }
    return visited;
}

TEST(DataFileCode, RecordsShareTheirBlocksFromFormat15) {
    DataFileWriter w = BytecodeGame(17);
    Bytecode nested;
    nested.sharesBlockOf = 0;
    nested.start = 8;
    w.AddCode("gml_nested", nested);
    std::vector<uint8_t> bytes = w.Build();
    FileView f(bytes);
    ChunkInfo c = f.Chunk("CODE");
    ASSERT_EQ(f.U32(c.data), 4u) << "a record for every row";
    uint32_t main = f.U32(c.data + 4);
    EXPECT_EQ(f.TextAt(main), "gml_main");
    EXPECT_EQ(f.U32(main + 4), 28u);
    EXPECT_EQ(f.U16(main + 8), 3);
    EXPECT_EQ(f.U16(main + 10), 0x2002);
    uint32_t block = main + 12 + f.U32(main + 12);
    EXPECT_EQ(f.U32(main + 16), 0u);
    EXPECT_EQ(f.U32(block), 0xC005FFFFu);
    EXPECT_EQ(f.U32(block + 24), 0x9C000000u);

    uint32_t empty = f.U32(c.data + 8);
    EXPECT_EQ(f.TextAt(empty), "gml_compiled_only");
    EXPECT_EQ(f.U32(empty + 4), 0u) << "a row without byte code has no length";

    uint32_t nestedRecord = f.U32(c.data + 16);
    EXPECT_EQ(nestedRecord + 12 + f.U32(nestedRecord + 12), block) << "the shared block";
    EXPECT_EQ(f.U32(nestedRecord + 4), 28u);
    EXPECT_EQ(f.U32(nestedRecord + 16), 8u);
}

TEST(DataFileCode, CodeFollowsEachRecordBeforeFormat15) {
    std::vector<uint8_t> bytes = BytecodeGame(14).Build();
    FileView f(bytes);
    ChunkInfo c = f.Chunk("CODE");
    uint32_t main = f.U32(c.data + 4);
    EXPECT_EQ(f.TextAt(main), "gml_main");
    EXPECT_EQ(f.U32(main + 4), 28u);
    EXPECT_EQ(f.U32(main + 8), 0xC005FFFFu);
    EXPECT_EQ(f.U32(c.data + 8), main + 36);
}

TEST(DataFileCode, VariableChainsReachEveryUseAndKeepTheReferenceFlags) {
    struct Case {
        uint8_t version;
        uint32_t recordSize;
        uint32_t firstRecord; // after the header
        int linkBits;
    } cases[] = {{17, 20, 12, 28}, {15, 20, 12, 28}, {14, 12, 0, 29}};
    for (const Case& c : cases) {
        SCOPED_TRACE("version " + std::to_string(c.version));
        const bool newer = c.version >= 15;
        std::vector<uint8_t> bytes = BytecodeGame(c.version).Build();
        FileView f(bytes);
        ChunkInfo code = f.Chunk("CODE");
        auto blockOf = [&](uint32_t row) {
            uint32_t rec = f.U32(code.data + 4 + 4 * row);
            return newer ? rec + 12 + f.U32(rec + 12) : rec + 8;
        };
        ChunkInfo vari = f.Chunk("VARI");
        EXPECT_EQ(vari.size, c.firstRecord + 3 * c.recordSize);
        if (newer) {
            EXPECT_EQ(f.U32(vari.data), 1u) << "one global";
            EXPECT_EQ(f.U32(vari.data + 4), 1u) << "one instance variable";
            EXPECT_EQ(f.U32(vari.data + 8), 3u) << "the most locals";
        }
        struct Expect {
            const char* name;
            int32_t kind, id;
            std::vector<uint32_t> words; // operand words in chain order
        };
        const Expect expects[] = {{"x", -6, -6, {blockOf(2) + 4, blockOf(0) + 4}},
                                  {"score", -5, 0, {blockOf(2) + 20}},
                                  {"unused", -1, 0, {}}};
        uint32_t rec = vari.data + c.firstRecord;
        for (const Expect& e : expects) {
            EXPECT_EQ(f.TextAt(rec), e.name);
            if (newer) {
                EXPECT_EQ(f.I32(rec + 4), e.kind);
                EXPECT_EQ(f.I32(rec + 8), e.id);
                rec += 8;
            }
            uint32_t count = f.U32(rec + 4), first = f.U32(rec + 8);
            ASSERT_EQ(count, e.words.size()) << e.name;
            // Format 15 names the operand word, older formats the instruction before it.
            EXPECT_EQ(first, e.words.empty() ? 0 : newer ? e.words[0] : e.words[0] - 4) << e.name;
            auto visited = Walk(f, first, count, c.linkBits, newer);
            for (size_t k = 0; k < visited.size(); ++k) EXPECT_EQ(visited[k].first, e.words[k]) << e.name;
            rec += 12;
        }
        // The chain goes in the low bits; the reference's bits above them stay.
        for (uint32_t row : {0u, 2u})
            EXPECT_EQ(f.U32(blockOf(row) + 4) >> c.linkBits, 0xA0000000u >> c.linkBits);
    }
}

TEST(DataFileCode, FunctionChainsHoldWholeLinks) {
    for (uint8_t version : {17, 14}) {
        SCOPED_TRACE("version " + std::to_string(version));
        const bool newer = version >= 15;
        std::vector<uint8_t> bytes = BytecodeGame(version).Build();
        FileView f(bytes);
        ChunkInfo code = f.Chunk("CODE");
        auto blockOf = [&](uint32_t row) {
            uint32_t rec = f.U32(code.data + 4 + 4 * row);
            return newer ? rec + 12 + f.U32(rec + 12) : rec + 8;
        };
        ChunkInfo func = f.Chunk("FUNC");
        uint32_t rec = func.data;
        if (newer) {
            EXPECT_EQ(f.U32(rec), 2u);
            rec += 4;
        }
        EXPECT_EQ(func.data + func.size, rec + 24) << "two 12-byte records";
        EXPECT_EQ(f.TextAt(rec), "show_debug_message");
        ASSERT_EQ(f.U32(rec + 4), 2u);
        auto visited = Walk(f, f.U32(rec + 8), 2, 32, newer);
        EXPECT_EQ(visited[0].first, blockOf(2) + 12);
        EXPECT_EQ(visited[1].first, blockOf(0) + 12);
        EXPECT_LT(visited[0].second, 0) << "the chain runs back to an earlier row";
        EXPECT_EQ(visited[1].second, 0) << "the last link";
        EXPECT_EQ(f.TextAt(rec + 12), "scr_ref");
        auto ref = Walk(f, f.U32(rec + 20), 1, 32, newer);
        EXPECT_EQ(ref[0].first, blockOf(0) + 20);
        if (newer) {
            EXPECT_EQ(f.U16(ref[0].first - 4), 0xFFF5) << "a pushref: its instruction's low half";
        }
    }
}

TEST(DataFileCode, ChainsMayNotShareAnOperand) {
    DataFileWriter w = BytecodeGame(17);
    w.AddFunction("twice").uses = {{"gml_main", 0}}; // x runs through that operand already
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_FALSE(w.TryBuild(bytes, error));
    EXPECT_NE(error.find("already on another occurrence chain"), std::string::npos) << error;

    DataFileWriter outside = BytecodeGame(17);
    outside.AddFunction("past").uses = {{"gml_main", 24}}; // ret: no operand inside the block
    EXPECT_FALSE(outside.TryBuild(bytes, error));
    EXPECT_NE(error.find("not an instruction with an operand"), std::string::npos) << error;
}

} // namespace
