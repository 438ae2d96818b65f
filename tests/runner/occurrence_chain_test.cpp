// Byte code data files: FUNC and VARI patch the places that name a function or variable with its
// id, staying inside the file when the chains are damaged; CODE records become code entries.
#include "datafile/sample_bytecode.h"
#include <gmock/gmock.h>

#include "loader_fixture.h"
#include "runtime/debug_info.h"

using ::testing::HasSubstr;

namespace {

void NativeHelper(RValue&, BRObjectBase*, BRObjectBase*, int, RValue*) {}

datafile::DataFileWriter BytecodeGame(uint8_t version) {
    datafile::DataFileWriter w;
    w.Gen8().version = version;
    datafile::Bytecode main;
    main.code = SampleCode();
    main.locals = 3;
    main.argWord = 0x2002;
    w.AddCode("gml_main", main);
    w.AddCode("txl_Script_scr_ref", main);
    w.AddScript("scr_ref");
    w.AddVariable("speed", -1).uses = {{"txl_Script_scr_ref", 0}, {"gml_main", 0}}; // a link running back
    // Older formats read a VARI chunk of fewer than 32 bytes as no variables.
    w.AddVariable("spare1");
    w.AddVariable("spare2");
    w.AddFunction("native_helper").uses = {{"gml_main", 8}, {"txl_Script_scr_ref", 8}};
    w.AddFunction("txl_Script_scr_ref").uses = {{"gml_main", 16}};
    return w;
}

class OccurrenceChainTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetLoaderState();
        g_CompiledMode = false;
        Function_Add("native_helper", NativeHelper, 0, false); // built-in id 0
    }
    void TearDown() override { ResetLoaderState(); }
    TempFolder folder;
};

// The operand words of a row's code in the loaded image.
uint32_t Operand(int32_t row, uint32_t at) {
    CCode code(row, 0);
    return code.m_code->m_code[at / 4];
}

TEST_F(OccurrenceChainTest, ChainsArePatchedWithIds) {
    for (uint8_t version : {17, 14}) {
        SCOPED_TRACE(int(version));
        ASSERT_TRUE(LoadFile(folder.Write("data.win", BytecodeGame(version).Build())))
            << DataFile_LastError();
        const int32_t speed = Variable_FindId("speed");
        EXPECT_EQ(speed, 100000);
        for (int32_t row : {0, 1}) {
            // The variable reference keeps its flag bits above the id.
            EXPECT_EQ(Operand(row, 4) & 0x07FFFFFF, static_cast<uint32_t>(speed));
            EXPECT_EQ(Operand(row, 4) & 0xF0000000, 0xA0000000u);
            EXPECT_EQ(Operand(row, 12), 0u); // native_helper
        }
        EXPECT_EQ(Operand(0, 20), 100000u | 0x5000000u); // a script reference
        if (version >= 15) {
            CCode main(0, 0);
            EXPECT_STREQ(main.m_name, "gml_main");
            EXPECT_EQ(main.m_localsCount, 3);
            EXPECT_EQ(main.m_argumentCount, 2);
            EXPECT_EQ(main.m_flags, 1u);
            EXPECT_EQ(main.m_code->m_size, 28);
        }
        ResetLoaderState();
        g_CompiledMode = false;
        Function_Add("native_helper", NativeHelper, 0, false);
    }
}

// Each damage points a chain outside the file; the load fails with an error and the image is not
// written past its end (the sanitizer build checks that).
TEST_F(OccurrenceChainTest, DamagedChainsStayInsideTheFile) {
    struct Case {
        const char* name;
        const char* chunk;
        uint32_t recordWord; // offset of the word to damage from the chunk data
        uint32_t value;      // 0: the file size minus 2
        const char* error;
    };
    // VARI (format 17): header 12 bytes, record {name, kind, id, count, first}.
    // FUNC (format 17): count, record {name, count, first}.
    const Case cases[] = {
        {"variable first address at the end", "VARI", 12 + 16, 0, "outside the byte code"},
        {"variable first address far out", "VARI", 12 + 16, 0x7FFFFFF0, "outside the byte code"},
        {"variable first address on the CODE table", "VARI", 12 + 16, 1, "outside the byte code"},
        {"variable occurrence count beyond the file", "VARI", 12 + 12, 0x40000000,
         "more than the file has words"},
        // Past the last occurrence (link 0) the walk stays on it once, then follows the id.
        {"variable chain running out", "VARI", 12 + 12, 4, "outside the byte code"},
        {"function first address at the end", "FUNC", 4 + 8, 0, "outside the byte code"},
        {"function chain running out", "FUNC", 4 + 12 + 4, 3, "outside the byte code"},
        {"function count past the chunk", "FUNC", 0, 50, "lists 50 functions"},
        {"unknown function", "FUNC", 4, 0, "Unable to find function"},
        {"code record outside", "CODE", 4, 0x7FFFFFF0, "outside the CODE chunk"},
        {"code length past the end", "CODE", 0, 0, "outside the CODE chunk"},
        {"code block over the records", "CODE", 0, 0, "overlaps byte code"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes = BytecodeGame(17).Build();
        const uint32_t data = ChunkData(bytes, c.chunk);
        const uint32_t at = data + c.recordWord;
        uint32_t value = c.value ? c.value : static_cast<uint32_t>(bytes.size() - 2);
        if (std::string(c.name) == "unknown function") {
            // The name now points at "gml_main", which no script or built-in has.
            value = Word(bytes, Word(bytes, ChunkData(bytes, "CODE") + 4));
        }
        if (std::string(c.name) == "variable first address on the CODE table") {
            value = ChunkData(bytes, "CODE") + 4;
        }
        if (std::string(c.name) == "code length past the end") {
            const uint32_t record = Word(bytes, data + 4);
            SetWord(bytes, record + 4, 0x10000);
        } else if (std::string(c.name) == "code block over the records") {
            // The first record's block starts at the CODE table: a chain could rewrite the table.
            const uint32_t record = Word(bytes, data + 4);
            SetWord(bytes, record + 12,
                    static_cast<uint32_t>(static_cast<int32_t>(data) - int32_t(record + 12)));
            SetWord(bytes, record + 16, 0);
        } else {
            SetWord(bytes, at, value);
        }
        ConsoleCapture console;
        EXPECT_FALSE(LoadFile(folder.Write("bad.win", bytes)));
        EXPECT_THAT(DataFile_LastError(), HasSubstr(c.error));
        ResetLoaderState();
        g_CompiledMode = false;
        Function_Add("native_helper", NativeHelper, 0, false);
    }
}

} // namespace

namespace {

// The debug side file beside the data file gives byte code entries their source text.
TEST_F(OccurrenceChainTest, SideFileGivesSourceTexts) {
    // FORM, DBGI {c = 2, numbers 1 0, d = 2, two record offsets}, the records, then the texts.
    std::vector<uint8_t> side;
    auto put = [&side](uint32_t v) {
        side.insert(side.end(), reinterpret_cast<uint8_t*>(&v), reinterpret_cast<uint8_t*>(&v) + 4);
    };
    const std::string texts[] = {"x = 1;", "show(x);"};
    const uint32_t records = 8 + 8 + 4 + 8 + 4 + 8; // after the DBGI tables
    const uint32_t text0 = records + 8, text1 = text0 + 7;
    put(0x4D524F46); // "FORM"
    put(0);
    put(0x49474244); // "DBGI"
    put(0);
    put(2);
    put(1);
    put(0);
    put(2);
    put(records);
    put(records + 4);
    put(text0);
    put(text1);
    for (const std::string& t : texts) side.insert(side.end(), t.c_str(), t.c_str() + t.size() + 1);
    while (side.size() % 4) side.push_back(0);
    SetWord(side, 4, static_cast<uint32_t>(side.size() - 8));
    SetWord(side, 12, static_cast<uint32_t>(side.size() - 16));

    folder.Write("game.brdebug", side);
    ConsoleCapture console;
    ASSERT_TRUE(LoadFile(folder.Write("game.win", BytecodeGame(17).Build()))) << DataFile_LastError();
    EXPECT_TRUE(console.Has("Process Chunk: DBGI   " + std::to_string(side.size() - 16) + "\n"));
    CCode first(0, 0), second(1, 0);
    EXPECT_STREQ(first.m_sourceText, "show(x);"); // code index 0 names debug record 1
    EXPECT_STREQ(second.m_sourceText, "x = 1;");
    EXPECT_EQ(DebugInfo_ForCode(2), nullptr);
    EXPECT_EQ(DebugInfo_ForCode(-1), nullptr);
}

} // namespace
