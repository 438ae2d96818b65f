// The vertex_format_* built-ins: layouts, ids, the build errors and their texts, deletion and the
// description struct.
#include <string>
#include <vector>

#include "draw/vertex_format_functions.h"
#include "gfx/display.h"
#include "gfx/vertex_builder.h"
#include "gfx/vertex_format.h"
#include "platform/gpu/gpu.h"
#include "runtime/array.h"
#include "runtime/calls_fixture.h"
#include "runtime/ref_type.h"

extern uint32_t g_FirstVertexFormatId; // draw_environment.cpp

namespace {

class VertexFormatFunctionsTest : public CallsTest {
protected:
    void SetUp() override {
        CallsTest::SetUp();
        VertexFormatFunctions_Reset();
        VertexFormatFunctions_Register();
    }
    void TearDown() override {
        VertexFormatFunctions_Reset();
        VertexFormat_FreeAll();
        CallsTest::TearDown();
    }

    // Calls a built-in by name; the result is kept in `last`.
    RValue& Call(const char* name, std::vector<RValue> args = {}) {
        std::vector<RValue*> pointers;
        for (RValue& a : args) pointers.push_back(&a);
        RValue_Release(&last);
        Builtin_CallByIndex(nullptr, nullptr, last, static_cast<int32_t>(args.size()), Function_Find(name),
                            pointers.data());
        return last;
    }
    // Builds a format from the element built-ins named -> its id.
    uint32_t Build(const std::vector<const char*>& elements) {
        Call("vertex_format_begin");
        for (const char* e : elements) Call(e);
        const RValue& ref = Call("vertex_format_end");
        EXPECT_EQ(ref.kind, VALUE_REF);
        EXPECT_EQ(RValue_RefType(ref), REFTYPE_VERTEX_FORMAT);
        return static_cast<uint32_t>(RValue_RefIndex(ref));
    }
    static RValue Ref(uint32_t id) {
        RValue v;
        RValue_InitRefValue(&v, REFTYPE_VERTEX_FORMAT, static_cast<int32_t>(id));
        return v;
    }
    static std::vector<uint32_t> Offsets(const VertexFormat* f) {
        std::vector<uint32_t> offsets;
        for (int i = 0; i < f->elementCount; ++i) offsets.push_back(f->elements[i].offset);
        return offsets;
    }
    static double Member(BRObjectBase* object, const char* name) {
        const RValue* v = BRObjectBase_FindVarByName(object, name);
        return v && v->kind == VALUE_REAL ? v->val : -999;
    }

    ScopedRValue last;
};

TEST_F(VertexFormatFunctionsTest, LayoutsOfTheCommonFormats) {
    const uint32_t first =
        Build({"vertex_format_add_position", "vertex_format_add_colour", "vertex_format_add_texcoord"});
    EXPECT_EQ(first & 0xFF000000u, 0x1000000u);
    EXPECT_EQ(g_FirstVertexFormatId, 0x1000000u); // the process's first format
    const VertexFormat* f = VertexFormat_Get(first);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(Offsets(f), (std::vector<uint32_t>{0, 8, 12}));
    EXPECT_EQ(f->stride, 20u);
    EXPECT_EQ(f->fullMask, 7u);
    EXPECT_EQ(f->usageMask, 0x16u);

    const uint32_t second = Build({"vertex_format_add_position_3d", "vertex_format_add_normal",
                                   "vertex_format_add_color", "vertex_format_add_textcoord"});
    EXPECT_EQ(second, first + 1);
    f = VertexFormat_Get(second);
    EXPECT_EQ(Offsets(f), (std::vector<uint32_t>{0, 12, 24, 28}));
    EXPECT_EQ(f->stride, 36u);

    const uint32_t empty = Build({});
    ASSERT_NE(VertexFormat_Get(empty), nullptr);
    EXPECT_EQ(VertexFormat_Get(empty)->stride, 0u);

    // Two identical formats get two ids; nothing is shared.
    const uint32_t again =
        Build({"vertex_format_add_position", "vertex_format_add_colour", "vertex_format_add_texcoord"});
    EXPECT_NE(again, first);
    EXPECT_TRUE(VertexFormat_Equal(VertexFormat_Get(first), VertexFormat_Get(again)));
    EXPECT_FALSE(VertexFormat_Equal(VertexFormat_Get(first), VertexFormat_Get(second)));

    // Custom elements: any type 1..6 with usages 1..14; usages 5 and 6 are stored as 4.
    Call("vertex_format_begin");
    Call("vertex_format_add_custom", {Number(4), Number(6)});
    Call("vertex_format_add_custom", {Number(6), Number(14)});
    Call("vertex_format_add_custom", {Number(5), Number(5)});
    f = VertexFormat_Get(RValue_RefIndex(Call("vertex_format_end")));
    ASSERT_EQ(f->elementCount, 3);
    EXPECT_EQ(f->elements[0].type, VERTEX_TYPE_FLOAT4);
    EXPECT_EQ(f->elements[0].usage, VERTEX_USAGE_TEXCOORD);
    EXPECT_EQ(f->elements[1].usage, 14);
    EXPECT_EQ(f->elements[2].usage, VERTEX_USAGE_TEXCOORD);
    EXPECT_EQ(Offsets(f), (std::vector<uint32_t>{0, 16, 20}));
    EXPECT_EQ(f->stride, 24u);
    EXPECT_EQ(f->usageMask, (1u << 4) | (1u << 14));
}

TEST_F(VertexFormatFunctionsTest, BuildErrorsNameTheBuiltinAndChangeNothing) {
    struct Case {
        const char* builtin;
        const char* error;
    } outside[] = {
        {"vertex_format_add_position", "vertex_format_add_position(): haven't started a new format."},
        {"vertex_format_add_position_3d", "vertex_format_add_position_3d(): haven't started a new format."},
        {"vertex_format_add_normal", "vertex_format_add_normal(): haven't started a new format."},
        {"vertex_format_add_color", "vertex_format_add_colour(): haven't started a new format."},
        {"vertex_format_add_texcoord", "vertex_format_add_textcoord(): haven't started a new format."},
        {"vertex_format_end", "vertex_format_end(): Can't end format, you haven't started one yet."},
    };
    for (const Case& c : outside) EXPECT_EQ(ErrorOf([&] { Call(c.builtin); }), c.error);
    // Custom elements check their arguments first, and add nothing without a format.
    EXPECT_EQ(ErrorOf([&] {
                  Call("vertex_format_add_custom", {Number(7), Number(1)});
              }),
              "vertex_format_add_custom(): illegal types");
    EXPECT_EQ(ErrorOf([&] {
                  Call("vertex_format_add_custom", {Number(1), Number(15)});
              }),
              "vertex_format_add_custom(): illegal usage");
    EXPECT_EQ(ErrorOf([&] { Call("vertex_format_add_custom", {Number(1), Number(1)}); }), "<no error>");

    Call("vertex_format_begin");
    EXPECT_EQ(ErrorOf([&] { Call("vertex_format_begin", {Number(1)}); }),
              "vertex_format_begin(): Illegal argument count");
    EXPECT_EQ(last.val, -1);
    EXPECT_EQ(ErrorOf([&] { Call("vertex_format_begin"); }),
              "vertex_format_begin(): Can't start a new format, still creating another one.");
    EXPECT_EQ(last.val, -1);
    for (int i = 0; i < 32; ++i) Call("vertex_format_add_position");
    EXPECT_EQ(ErrorOf([&] { Call("vertex_format_add_position"); }),
              "vertex_format_add_position(): Too many elements");
    EXPECT_EQ(ErrorOf([&] { Call("vertex_format_add_colour"); }),
              "vertex_format_add_colour(): Too many elements");
    EXPECT_EQ(ErrorOf([&] { Call("vertex_format_add_custom", {Number(2), Number(4)}); }), "<no error>");
    const VertexFormat* f = VertexFormat_Get(RValue_RefIndex(Call("vertex_format_end")));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->elementCount, 32);
    EXPECT_EQ(f->stride, 256u);
    EXPECT_EQ(f->fullMask, 0xFFFFFFFFu);
    EXPECT_EQ(static_cast<uint32_t>(f->elements[31].bit), 0x80000000u);
}

TEST_F(VertexFormatFunctionsTest, DeleteExistsAndIdsThatOnlyMoveForward) {
    const uint32_t a = Build({"vertex_format_add_position"});
    const uint32_t b = Build({"vertex_format_add_colour"});
    EXPECT_TRUE(Call("vertex_format_exists", {Ref(a)}).val != 0);
    EXPECT_EQ(Call("vertex_format_exists", {Ref(a)}).kind, VALUE_BOOL);
    EXPECT_TRUE(Call("vertex_format_exists", {Number(b)}).val != 0); // plain numbers serve as ids
    Call("vertex_format_delete", {Ref(a)});
    EXPECT_FALSE(Call("vertex_format_exists", {Ref(a)}).val != 0);
    EXPECT_EQ(VertexFormat_Get(a), nullptr);
    EXPECT_NE(VertexFormat_Get(b), nullptr);
    Call("vertex_format_delete", {Ref(a)});                              // unknown: nothing
    Call("vertex_format_delete", {Number(0x1000000 + 128 + (b & 127))}); // same chain, another id
    EXPECT_NE(VertexFormat_Get(b), nullptr);
    EXPECT_EQ(Build({}), b + 1);
    VertexFormat_FreeAll();
    EXPECT_EQ(Build({}), b + 2);
    EXPECT_EQ(ErrorOf([&] {
                  RValue wrong;
                  RValue_InitRefValue(&wrong, REFTYPE_SURFACE, static_cast<int32_t>(b));
                  Call("vertex_format_delete", {wrong});
              }),
              "vertex_format_delete argument 1 incorrect type (surface) expecting a vertex_format");
}

TEST_F(VertexFormatFunctionsTest, DeleteFlushesTheBatchFirst) {
    setenv("SKARROW_GPU", "null", 1);
    ASSERT_TRUE(GR_D3D_Init(nullptr, 16, 16, 0));
    GR_D3D_StartFrame();
    const uint32_t id = Build({"vertex_format_add_position", "vertex_format_add_colour"});
    ASSERT_NE(VertexBuilder_AllocVertices(PRIM_TRIANGLELIST, nullptr, id, 3), nullptr);
    const uint64_t draws = GR_D3D_Device->Stats().draws;
    Call("vertex_format_delete", {Ref(id)});
    EXPECT_EQ(VertexBuilder_Pending(), 0);
    EXPECT_EQ(GR_D3D_Device->Stats().draws, draws + 1); // drawn in its format before it went
    Display_Shutdown();
}

TEST_F(VertexFormatFunctionsTest, InfoDescribesEveryElement) {
    const uint32_t id =
        Build({"vertex_format_add_position_3d", "vertex_format_add_colour", "vertex_format_add_texcoord"});
    const RValue& info = Call("vertex_format_get_info", {Ref(id)});
    ASSERT_EQ(info.kind, VALUE_OBJECT);
    BRObjectBase* object = info.pObj;
    EXPECT_EQ(Member(object, "stride"), 24);
    EXPECT_EQ(Member(object, "num_elements"), 3);
    const RValue* elements = BRObjectBase_FindVarByName(object, "elements");
    ASSERT_TRUE(elements && elements->kind == VALUE_ARRAY);
    ASSERT_EQ(elements->pArray->length, 3);
    const double expected[3][4] = {{1, 3, 12, 0}, {2, 5, 4, 12}, {4, 2, 8, 16}}; // usage, type, size, offset
    for (int i = 0; i < 3; ++i) {
        const RValue& e = elements->pArray->items[i];
        ASSERT_EQ(e.kind, VALUE_OBJECT);
        EXPECT_EQ(Member(e.pObj, "usage"), expected[i][0]) << i;
        EXPECT_EQ(Member(e.pObj, "type"), expected[i][1]) << i;
        EXPECT_EQ(Member(e.pObj, "size"), expected[i][2]) << i;
        EXPECT_EQ(Member(e.pObj, "offset"), expected[i][3]) << i;
    }
    EXPECT_EQ(Call("vertex_format_get_info", {Number(0x1000000 + 4000)}).kind, VALUE_UNDEFINED);
}

} // namespace
