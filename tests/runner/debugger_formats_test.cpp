// The debugger's data formats: the paging rule, values, data-structure and buffer views, the element
// set, structs and arrays by address (only live ones are read), the instance record, the byte-code
// call stack, and the source-line map.
#include "bytecode_fixture.h"
#include "debugger_fixture.h"
#include "io/buffer.h"
#include "io/buffer_table.h"
#include "io/ds_grid.h"
#include "io/ds_map.h"
#include "runner/debugger/debug_buffer.h"
#include "runtime/array.h"
#include "runtime/bytecode/source_lines.h"
#include "runtime/bytecode/vm_debug.h"
#include "runtime/js_object.h"
#include "runtime/scripts/script.h"
#include "world/instance.h"

#include <map>

namespace debugger_test {
namespace {

using bc::Asm;
using bc::V;
using bytecode_test::BytecodeTest;

class DebuggerFormatsTest : public BytecodeTest {
protected:
    void SetUp() override {
        BytecodeTest::SetUp();
        Debug_Reset();
        Debug_RegisterVMServices();
    }
    void TearDown() override {
        Debug_Reset();
        for (int32_t id : grids_) Grid_Destroy(id);
        Ds_DestroyAll();
        BytecodeTest::TearDown();
    }
    int32_t Grid(int32_t width, int32_t height) {
        const int32_t id = Grid_Create(width, height);
        grids_.push_back(id);
        return id;
    }
    // Writes with a fresh reply buffer -> the bytes.
    template <typename F>
    static std::vector<uint8_t> Written(F&& write) {
        Buffer_Standard buffer(64, BUFFER_GROW, 1);
        DebugWriter w(&buffer);
        write(w);
        return std::vector<uint8_t>(buffer.data, buffer.data + w.Position());
    }
    std::vector<int32_t> grids_;
    ConsoleCapture console_;
};

TEST_F(DebuggerFormatsTest, PagingRule) {
    struct Case {
        int32_t total, start, first, count;
    };
    const Case cases[] = {
        {120, 100, 100, 20}, {120, 10, 10, 50},  {120, -1, 0, 0}, {50, -1, 0, 50}, {51, -1, 0, 0},
        {120, 120, 120, 0},  {120, 500, 500, 0}, {0, -1, 0, 0},   {30, 0, 0, 30},
    };
    for (const Case& c : cases) {
        const DebugPage page = Debug_Page(c.total, c.start);
        EXPECT_EQ(page.first, c.first) << c.total << " from " << c.start;
        EXPECT_EQ(page.count, c.count) << c.total << " from " << c.start;
    }
}

TEST_F(DebuggerFormatsTest, ValuesAreTheirKindWordAndTheirData) {
    BRObjectBase* object = Self();
    RValue structValue;
    structValue.pObj = object;
    structValue.flags = 0;
    structValue.kind = VALUE_OBJECT;
    ScopedRValue text;
    RValue_SetString(&text, "hi");
    struct Case {
        RValue value;
        std::vector<uint32_t> words; // the expected bytes as words, after the kind word
    };
    const auto address = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(object));
    const Case cases[] = {
        {Kind(VALUE_NULL), {}},
        {Undef(), {}},
        {Unset(), {}},
        {Int32(-7), {0xFFFFFFF9u}},
        {Int64(0x100000002), {2, 1}},
        {Ref(0x1000001, 3), {3, 0x1000001}},
        {Real(1.5), {0, 0x3FF80000}},
        {Bool(true), {0, 0x3FF00000}},
        {structValue, {static_cast<uint32_t>(address), static_cast<uint32_t>(address >> 32), 0}},
        {text, {3, 'h' | 'i' << 8}},           // length 3, "hi", then its zero
        {Kind(VALUE_REAL | 0x1000000, 5), {}}, // a kind word with bits 24-27 set carries no data
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> bytes =
            Written([&](DebugWriter& w) { DebugBuffer_WriteRValue(w, &c.value); });
        Reader r(bytes);
        EXPECT_EQ(r.U32(), c.value.kind);
        if ((c.value.kind & KIND_MASK) == VALUE_STRING) {
            EXPECT_EQ(r.String(), "hi");
        } else {
            for (uint32_t word : c.words) EXPECT_EQ(r.U32(), word) << std::hex << c.value.kind;
        }
        EXPECT_EQ(r.Left(), 0u) << std::hex << c.value.kind;
    }
}

// Command 13 over grids: all columns of a grid of at most 400 cells with a negative start, none
// of a larger one, one column from a start.
TEST_F(DebuggerFormatsTest, GridViews) {
    const int32_t small = Grid(20, 20);
    const int32_t large = Grid(21, 20);
    for (int32_t y = 0; y < 20; ++y) {
        RValue v = Real(100 * 3 + y);
        Grid_Get(small)->Set(3, y, &v);
    }
    Reader r = ReplyTo(Packet(13)
                           .U32(4)
                           .U32(DS_KIND_GRID)
                           .U32(small)
                           .S32(-1)
                           .U32(DS_KIND_GRID)
                           .U32(large)
                           .S32(-1)
                           .U32(DS_KIND_GRID)
                           .U32(small)
                           .S32(3)
                           .U32(DS_KIND_GRID)
                           .U32(small)
                           .S32(20), // past the last column
                       13);
    ASSERT_EQ(r.U32(), 4u);
    EXPECT_EQ(r.U32(), 5u);
    EXPECT_EQ(r.U32(), static_cast<uint32_t>(small));
    EXPECT_EQ(r.U32(), 0u); // a negative start is sent as 0
    EXPECT_EQ(r.U32(), 20u);
    EXPECT_EQ(r.U32(), 20u);
    ASSERT_EQ(r.U32(), 20u);
    for (int i = 0; i < 400; ++i) r.Value();

    r.Skip(12);
    EXPECT_EQ(r.U32(), 21u);
    EXPECT_EQ(r.U32(), 20u);
    EXPECT_EQ(r.U32(), 0u);

    r.Skip(8);
    EXPECT_EQ(r.U32(), 3u);
    r.Skip(8);
    ASSERT_EQ(r.U32(), 1u);
    for (int32_t y = 0; y < 20; ++y) EXPECT_EQ(r.Value(), "0:" + std::to_string(300 + y));

    r.Skip(12);
    r.Skip(8);
    EXPECT_EQ(r.U32(), 0u);
    EXPECT_EQ(r.Left(), 0u);
}

// Maps page as every view does; the kinds that do not exist yet, and missing structures, are the
// single none marker.
TEST_F(DebuggerFormatsTest, MapPagingAndMissingStructures) {
    const int32_t map = CreateDsMap(0);
    for (int i = 0; i < 120; ++i) {
        char key[8];
        snprintf(key, sizeof key, "k%03d", i);
        DsMap_AddRealValue(map, key, i);
    }
    struct Case {
        int32_t start;
        uint32_t sent;
    };
    for (const Case& c : {Case{100, 20}, Case{10, 50}, Case{-1, 0}}) {
        Reader r = ReplyTo(Packet(13).U32(1).U32(DS_KIND_MAP).U32(map).S32(c.start), 13);
        r.Skip(4 + 12);
        EXPECT_EQ(r.U32(), 120u) << c.start;
        ASSERT_EQ(r.U32(), c.sent) << c.start;
        if (c.sent) {
            char key[8];
            snprintf(key, sizeof key, "k%03d", c.start);
            EXPECT_EQ(r.Value(), std::string("1:") + key);
            EXPECT_EQ(r.Value(), "0:" + std::to_string(c.start));
        }
    }
    Reader missing = ReplyTo(Packet(13)
                                 .U32(3)
                                 .U32(DS_KIND_MAP)
                                 .U32(map + 1)
                                 .S32(0)
                                 .U32(DS_KIND_LIST)
                                 .U32(0)
                                 .S32(0)
                                 .U32(9)
                                 .U32(0)
                                 .S32(0),
                             13);
    missing.Skip(4);
    for (int i = 0; i < 3; ++i) {
        missing.Skip(12);
        EXPECT_EQ(missing.U32(), DEBUG_NONE);
    }
    EXPECT_EQ(missing.Left(), 0u);
}

TEST_F(DebuggerFormatsTest, BufferPagesAreKilobytesUpToTheLastWholeOne) {
    // A buffer of the buffer table, and an index that names none.
    const int32_t index = BufferManager_CreateBuffer(2500, BUFFER_GROW, 1);
    ASSERT_GE(index, 0);
    IBuffer& buffer = *GetIBuffer(index);
    for (uint32_t i = 0; i < 2500; ++i) buffer.data[i] = static_cast<uint8_t>(i * 7);
    buffer.position = 17;
    const int32_t missing = 1 << 20;
    Reader r = ReplyTo(Packet(16).S32(3).S32(index).U32(5).S32(index).U32(1).S32(missing).U32(0), 16);
    FreeBuffer(index);
    ASSERT_EQ(r.U32(), 3u);
    struct Page {
        uint32_t offset, length;
    };
    for (const Page& page : {Page{2048, 452}, Page{1024, 1024}}) {
        EXPECT_EQ(r.S32(), index);
        EXPECT_EQ(r.U32(), 2500u);
        EXPECT_EQ(r.U32(), static_cast<uint32_t>(BUFFER_GROW));
        EXPECT_EQ(r.U32(), 1u);
        EXPECT_EQ(r.U32(), 17u);
        EXPECT_EQ(r.U32(), page.offset);
        ASSERT_EQ(r.U32(), page.length);
        const std::vector<uint8_t> bytes = r.Bytes(page.length);
        EXPECT_EQ(bytes.front(), static_cast<uint8_t>(page.offset * 7));
        EXPECT_EQ(bytes.back(), static_cast<uint8_t>((page.offset + page.length - 1) * 7));
    }
    EXPECT_EQ(r.S32(), missing);
    EXPECT_EQ(r.U32(), DEBUG_NONE);
    EXPECT_EQ(r.Left(), 0u);
}

// Command 17 replaces an element only inside its structure.
TEST_F(DebuggerFormatsTest, ElementSetStaysInsideItsStructure) {
    const int32_t grid = Grid(3, 2);
    const int32_t map = CreateDsMap(2, "a", 1.0, nullptr, "b", 2.0, nullptr);
    struct Case {
        int32_t kind, index, position, row;
        uint32_t set;
    };
    const Case cases[] = {
        {DS_KIND_GRID, grid, 2, 1, 1},
        {DS_KIND_GRID, grid, 3, 0, 0},
        {DS_KIND_GRID, grid, 0, 2, 0},
        {DS_KIND_GRID, grid, -1, 0, 0},
        {DS_KIND_GRID, grid + 1, 0, 0, 0},
        {DS_KIND_MAP, map, 1, 0, 1},
        {DS_KIND_MAP, map, 2, 0, 0},
        {DS_KIND_MAP, map, -1, 0, 0},
        {DS_KIND_LIST, 0, 0, 0, 0},
        {DS_KIND_STACK, 0, 0, 0, 0},
        {42, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        Reader r =
            ReplyTo(Packet(17).U32(c.kind).U32(c.index).U32(c.position).U32(c.row).U32(0).F64(9.5), 17);
        EXPECT_EQ(r.U32(), c.set) << c.kind << " " << c.position << "," << c.row;
    }
    EXPECT_EQ(Grid_Get(grid)->Cell(2, 1)->val, 9.5);
    EXPECT_EQ(Grid_Get(grid)->Cell(0, 0)->val, 0);
    ScopedRValue b;
    ASSERT_TRUE(DsMap_FindValue(map, "b", &b));
    EXPECT_EQ(b.val, 9.5);
    // A string value.
    Reader s = ReplyTo(Packet(17).U32(DS_KIND_GRID).U32(grid).U32(0).U32(0).U32(1).String("text"), 17);
    EXPECT_EQ(s.U32(), 1u);
    EXPECT_STREQ(Grid_Get(grid)->Cell(0, 0)->pString->text, "text");
}

// Structs (8) and arrays (12) are answered only at the address of a live object; a forged address is
// never read (the sanitizer preset runs this).
TEST_F(DebuggerFormatsTest, StructsAndArraysOnlyAtLiveAddresses) {
    BRObjectBase* object = Self();
    object->AddRealByName("hp", 3, 0);
    RValue list;
    list.kind = VALUE_ARRAY;
    list.flags = 0;
    list.pArray = Array_Create();
    Array_SetLength(list.pArray, 2);
    list.pArray->items[0] = Real(4);
    list.pArray->items[1] = Real(5);
    object->AddValueByName("list", &list, 0);
    RValue_Release(&list);
    const RValueArray* array = BRObjectBase_FindVarByName(object, "list")->pArray;

    std::vector<uint8_t> notAnObject(256, 0x41);
    const auto live = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(object));
    const auto liveArray = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(array));
    const uint64_t forged[] = {0,
                               8,
                               live + 4,
                               static_cast<uint64_t>(reinterpret_cast<uintptr_t>(notAnObject.data())),
                               0xDEADBEEFDEADBEEFull,
                               liveArray};

    Packet structs(8);
    structs.U32(1 + std::size(forged)).U64(live);
    for (uint64_t address : forged) structs.U64(address);
    Reader r = ReplyTo(structs, 8);
    ASSERT_EQ(r.U32(), 1 + std::size(forged));
    EXPECT_EQ(r.U64(), live);
    ASSERT_EQ(r.U32(), 1u);
    const uint32_t count = r.U32(); // its own and its prototypes'
    std::map<std::string, std::string> variables;
    for (uint32_t i = 0; i < count; ++i) {
        const std::string name = r.String();
        variables.emplace(name, r.Value()); // the object's own come before its prototypes'
    }
    EXPECT_EQ(variables["hp"], "0:3");
    EXPECT_EQ(variables["list"], "2:" + std::to_string(liveArray));
    for (uint64_t address : forged) {
        EXPECT_EQ(r.U64(), address);
        EXPECT_EQ(r.U32(), 0u); // an array record is no collected object
    }
    EXPECT_EQ(r.Left(), 0u);

    Packet arrays(12);
    arrays.U32(1 + std::size(forged)).U64(liveArray).S32(0);
    for (uint64_t address : forged) arrays.U64(address).S32(0);
    Reader a = ReplyTo(arrays, 12);
    ASSERT_EQ(a.U32(), 1 + std::size(forged));
    EXPECT_EQ(a.U64(), liveArray);
    EXPECT_EQ(a.U32(), 2u);
    EXPECT_EQ(a.U32(), 0u);
    EXPECT_EQ(a.U32(), 2u);
    EXPECT_EQ(a.Value(), "0:4");
    EXPECT_EQ(a.Value(), "0:5");
    for (uint64_t address : forged) {
        EXPECT_EQ(a.U64(), address);
        const uint32_t n = address == liveArray ? 2 : 0;
        EXPECT_EQ(a.U32(), n);
        EXPECT_EQ(a.U32(), 0u);
        EXPECT_EQ(a.U32(), n);
        for (uint32_t i = 0; i < n; ++i) a.Value();
    }
    EXPECT_EQ(a.Left(), 0u);
}

// The instance record's groups, with the defaults of an instance without a path record or body.
TEST_F(DebuggerFormatsTest, InstanceRecordWithoutPathOrBody) {
    auto* instance = new CInstance(10, 20, 100123, -4, false);
    instance->SetAlarm(2, 30);
    instance->AddRealByName("hits_taken", 12, 0);
    auto record = [&] { return Written([&](DebugWriter& w) { DebugBuffer_WriteInstance(w, instance); }); };

    Reader r(record());
    EXPECT_EQ(r.U32(), 100123u);
    EXPECT_EQ(r.S32(), instance->i_objectindex);
    EXPECT_EQ(r.F32(), 10);
    EXPECT_EQ(r.F32(), 20);
    r.Skip(9 * 4); // motion
    r.Skip(9 * 4); // sprite and image
    for (int i = 0; i < 12; ++i) EXPECT_EQ(r.S32(), i == 2 ? 30 : -1);
    // Path: -1, 0, 0, 0, 1, 0, 0.
    EXPECT_EQ(r.S32(), -1);
    EXPECT_EQ(r.F32(), 0);
    EXPECT_EQ(r.F32(), 0);
    EXPECT_EQ(r.U32(), 0u);
    EXPECT_EQ(r.F32(), 1);
    EXPECT_EQ(r.F32(), 0);
    EXPECT_EQ(r.F32(), 0);
    r.Skip(7 * 4); // start, persistence, depth, visibility, mask, solidity
    r.Skip(4 * 4); // bounding box
    for (int i = 0; i < 4; ++i) EXPECT_EQ(r.F32(), 0); // no sprite
    for (int i = 0; i < 18; ++i) EXPECT_EQ(r.U32(), 0u) << "physics word " << i;
    // Timeline: index -1, not running, speed and position -1, no loop.
    EXPECT_EQ(r.S32(), -1);
    EXPECT_EQ(r.U32(), 0u);
    EXPECT_EQ(r.F32(), -1);
    EXPECT_EQ(r.F32(), -1);
    EXPECT_EQ(r.U32(), 0u);
    r.Value(); // layer
    r.Value(); // sequence_instance
    EXPECT_EQ(r.U32(), 0u);
    EXPECT_EQ(r.U32(), 0u);
    ASSERT_EQ(r.U32(), 1u);
    EXPECT_EQ(r.S32(), -1); // a name the debugger does not know yet comes by name
    EXPECT_EQ(r.String(), "hits_taken");
    EXPECT_EQ(r.Value(), "0:12");
    EXPECT_EQ(r.Left(), 0u);

    // A path record and a UI layer: the record's own values.
    instance->SetPathScale(2);
    instance->m_Instflags |= INSTFLAG_UI_LAYER | INSTFLAG_SCREEN_UI_LAYER | INSTFLAG_TIMELINE_LOOP;
    Debug_SetKnownVariableLimit(Variable_FindId("hits_taken") + 1);
    Reader p(record());
    p.Skip(4 * 4 + 9 * 4 + 9 * 4 + 12 * 4);
    EXPECT_EQ(p.S32(), -1);
    p.Skip(3 * 4);
    EXPECT_EQ(p.F32(), 2);
    p.Skip(2 * 4 + 7 * 4 + 4 * 4 + 4 * 4 + 18 * 4);
    EXPECT_EQ(p.S32(), -1); // timeline index
    EXPECT_EQ(p.U32(), 0u);
    EXPECT_EQ(p.F32(), 1);
    EXPECT_EQ(p.F32(), 0);
    EXPECT_EQ(p.U32(), 1u);
    p.Value();
    p.Value();
    EXPECT_EQ(p.U32(), 1u);
    EXPECT_EQ(p.U32(), 2u);
    ASSERT_EQ(p.U32(), 1u);
    EXPECT_EQ(p.S32(), Variable_FindId("hits_taken")); // now known by number
    EXPECT_EQ(p.Value(), "0:12");
}

// 150 open in-place calls: the call stack sends the 100 newest records and counts what it sent.
std::vector<uint8_t> g_Stack;
void F_Stack(RValue& result, BRObjectBase*, BRObjectBase*, int32_t, RValue*) {
    Buffer_Standard buffer(64, BUFFER_GROW, 1);
    DebugWriter w(&buffer);
    DebugBuffer_WriteCallStack(w, VM_CurrentFrame(), true);
    g_Stack.assign(buffer.data, buffer.data + w.Position());
    RValue_InitUndefined(&result);
}

// Self or other of a record: an instance id, or none and the object as a value.
void SkipSelf(Reader& r) {
    if (r.U32() == DEBUG_NONE) r.Value();
}

TEST_F(DebuggerFormatsTest, TheCallStackSendsThe100NewestRecordsOfAFrame) {
    Function_Add("bc_stack", F_Stack, 0, false);
    const int32_t argument0 = BuiltinVariable_InstanceCount + 2;
    datafile::DataFileWriter w;
    Asm recurse;
    recurse.PushVarId(bc::kArgument, argument0).PopLocal("depth");
    recurse.PushVarId(bc::kArgument, argument0).Call("bc_dec", 1);  // the callee's argument
    recurse.PushVarId(bc::kArgument, argument0).Call("bc_next", 1); // the callee, on top
    recurse.CallNumber(499999, 2).Popz(V);
    recurse.AddTo(w, "txl_Script_scr_recurse", 1, 1);
    Asm stop;
    stop.Call("bc_stack", 0).Popz(V).AddTo(w, "txl_Script_scr_stop");
    const int32_t recurseIndex = w.AddScript("scr_recurse");
    const int32_t stopIndex = w.AddScript("scr_stop");
    Asm main;
    const int32_t row = main.PushNumber(148).Call("txl_Script_scr_recurse", 1).Popz(V).AddTo(w, "gml_main");
    Load(w);
    bytecode_test::g_RecurseScript = ScriptId(recurseIndex);
    bytecode_test::g_StopScript = ScriptId(stopIndex);
    Run(row);

    Reader r(g_Stack);
    const uint32_t arguments = r.U32();
    for (uint32_t i = 0; i < arguments; ++i) r.Value();
    ASSERT_EQ(r.U32(), 100u);
    const auto recurseCode =
        static_cast<uint64_t>(reinterpret_cast<uintptr_t>(Script_Data(recurseIndex)->m_code->m_code->m_code));
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(r.U64(), recurseCode) << "record " << i; // every caller of the 100 newest is the recursion
        EXPECT_GT(r.U32(), 0u);                            // the return pc
        SkipSelf(r);
        SkipSelf(r);
        ASSERT_EQ(r.U32(), 1u); // the recursion's one argument
        EXPECT_EQ(r.Value(), "0:" + std::to_string(i)) << "record " << i;
        ASSERT_EQ(r.U32(), 1u); // its local "depth"
        r.S32();
        EXPECT_EQ(r.Value(), "0:" + std::to_string(i));
    }
    EXPECT_EQ(r.Left(), 0u);

    // Without data: the single marker.
    const std::vector<uint8_t> none =
        Written([](DebugWriter& out) { DebugBuffer_WriteCallStack(out, nullptr, false); });
    EXPECT_EQ(none, (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF}));
}

TEST_F(DebuggerFormatsTest, SourceLinesAndLineTables) {
    const char* text = "a = 1;\nb = 2;\n#line main 40\nc = 3;\r\nd = 4;";
    std::string name;
    struct Case {
        uint32_t lineIndex;
        int32_t number;
        const char* name;
        const char* line;
    };
    const Case cases[] = {
        {0, 1, "", "a = 1;"},      {2, 3, "", "#line main 40"},          {3, 40, "main", "c = 3;"},
        {4, 41, "main", "d = 4;"}, {5, -1, "", "<unknown source line>"},
    };
    for (const Case& c : cases) {
        const DebugLineEntry entry{0, c.lineIndex};
        EXPECT_EQ(SourceLines_LineOf(&entry, text, &name), c.number) << c.lineIndex;
        EXPECT_EQ(name, c.name) << c.lineIndex;
        EXPECT_STREQ(SourceLines_Text(&entry, text), c.line) << c.lineIndex;
    }
    EXPECT_EQ(SourceLines_LineOf(nullptr, text, &name), -1);
    EXPECT_STREQ(SourceLines_Text(nullptr, text), "<unknown source line>");
    EXPECT_EQ(SourceLines_Build(text), SourceLines_Build(text)); // built once

    uint32_t entries[] = {4, 0, 12, 1, 20, 3};
    VMBuffer table;
    table.m_code = entries;
    table.m_size = sizeof entries;
    struct Lookup {
        int32_t position;
        int32_t line; // -1: no entry
    };
    for (const Lookup& l : {Lookup{0, -1}, Lookup{4, 0}, Lookup{11, 0}, Lookup{12, 1}, Lookup{500, 3}}) {
        const DebugLineEntry* entry = DebugInfo_FindEntry(&table, l.position);
        EXPECT_EQ(entry ? static_cast<int32_t>(entry->lineIndex) : -1, l.line) << l.position;
    }
    EXPECT_EQ(DebugInfo_FindEntry(nullptr, 0), nullptr);
}

// Textures, surfaces and flex panels do not exist yet: their views are the none answers.
TEST_F(DebuggerFormatsTest, ViewsOfWhatDoesNotExistYet) {
    Reader r = ReplyTo(
        Packet(19).S32(2).S32(18).S32(2).U32(0).U32(1).U32(3).U32(0).S32(22).U32(1).U64(0x7000000042), 19);
    EXPECT_EQ(r.U32(), 2u);
    EXPECT_EQ(r.U32(), 18u);
    EXPECT_EQ(r.U32(), 2u);
    EXPECT_EQ(r.S32(), -1);
    EXPECT_EQ(r.S32(), -1);
    EXPECT_EQ(r.U32(), 22u);
    EXPECT_EQ(r.U32(), 1u);
    EXPECT_EQ(r.U64(), 0x7000000042u);
    EXPECT_EQ(r.U32(), 0u);
    EXPECT_EQ(r.Left(), 0u);
}

} // namespace
} // namespace debugger_test
