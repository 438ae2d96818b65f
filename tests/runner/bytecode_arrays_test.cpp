// The break subtypes of the byte-code machine: the index check, multi-dimensional element reads and
// writes through pushaf, pushac and popaf with their errors, the array-access registers, the
// current array owner, the static-variables flag, isnullish and an unknown subtype.
#include "bytecode_fixture.h"
#include "runtime/array.h"
#include "runtime/bytecode/handlers.h" // the array-access registers
#include "runtime/object_base.h"

namespace bytecode_test {
namespace {

using bc::Asm;
using bc::B;
using bc::I;
using bc::V;

constexpr int16_t kChkIndex = -1, kPushAf = -2, kPopAf = -3, kPushAc = -4, kSetOwner = -5, kIsStaticOk = -6,
                  kSetStatic = -7, kSaveARef = -8, kRestoreARef = -9, kIsNullish = -10;

// What bc_registers() saw at each call: the current array container and owner.
std::vector<BRObjectBase*> g_SeenContainers;
int64_t g_SeenOwner = 0;
void F_Registers(RValue& result, BRObjectBase*, BRObjectBase*, int32_t, RValue*) {
    g_SeenContainers.push_back(g_VMArrayContainer);
    g_SeenOwner = g_CurrentArrayOwner;
    RValue_InitUndefined(&result);
}

// The C heap, refusing blocks of a megabyte and more while it lives.
struct RefusingHeap {
    MemoryManagerSystemHeap previous;
    RefusingHeap() : previous(MemoryManager_SetSystemHeap({Alloc, [](void* p) { free(p); }})) {}
    ~RefusingHeap() { MemoryManager_SetSystemHeap(previous); }
    static void* Alloc(size_t n, bool clear) {
        if (n >= (1u << 20)) return nullptr;
        return clear ? calloc(1, n) : malloc(n);
    }
};

class BytecodeArraysTest : public BytecodeTest {
protected:
    void SetUp() override {
        BytecodeTest::SetUp();
        Function_Add("bc_registers", F_Registers, 0, false);
        g_VMArrayContainer = g_VMSavedArrayContainer = nullptr;
        g_SeenContainers.clear();
    }
    void TearDown() override {
        g_VMArrayContainer = g_VMSavedArrayContainer = nullptr;
        BytecodeTest::TearDown();
    }

    // self.<name> = a new array of `length` zeros, its record returned.
    RValueArray* NewArray(const char* name, int32_t length) {
        RValue v{};
        v.pArray = Array_Create();
        v.kind = VALUE_ARRAY;
        Array_SetLength(v.pArray, length);
        Self()->AddValueByName(name, &v, 0);
        RValue_Release(&v);
        return BRObjectBase_FindVarByName(Self(), name)->pArray;
    }

    std::string ThrownBy(int32_t row) {
        try {
            Run(row);
        } catch (const BRTXLException& e) {
            return e.message();
        }
        return "(nothing thrown)";
    }
};

// value, self.<array>, index: pushac then popaf store value into <array>[first][second].
void Store2D(Asm& a, int16_t value, const char* array, int32_t first, int32_t second) {
    a.PushNumber(value).PushVar(bc::kSelf, array).PushInt32(first).Break(kPushAc);
    a.PushInt32(second).Break(kPopAf);
}

TEST_F(BytecodeArraysTest, CheckIndex) {
    datafile::DataFileWriter w;
    std::vector<int32_t> rows;
    for (int32_t index : {31999, 32000, -1}) {
        Asm a;
        a.PushInt32(index).Break(kChkIndex).PopVar(bc::kSelf, "checked", I);
        rows.push_back(a.AddTo(w, "gml_check_" + std::to_string(rows.size())));
    }
    Load(w);
    Run(rows[0]);
    EXPECT_EQ(Var("checked").val, 31999) << "the index stays on the stack";
    EXPECT_EQ(ErrorOf(rows[1]), "Array index must be < 32000");
    EXPECT_EQ(ErrorOf(rows[2]), "Array index must be positive");
}

TEST_F(BytecodeArraysTest, TwoDimensionalWritesAndReads) {
    datafile::DataFileWriter w;
    Asm a;
    Store2D(a, 5, "grid", 1, 2);
    a.PushVar(bc::kSelf, "grid").PushInt32(1).Break(kPushAf).PushInt32(2).Break(kPushAf);
    a.PopVar(bc::kSelf, "read");
    const int32_t row = a.AddTo(w, "gml_main");
    Load(w);

    RValueArray* grid = NewArray("grid", 1);
    Run(row);
    EXPECT_EQ(Var("read").val, 5);
    ASSERT_EQ(grid->length, 2) << "pushac extends the array to index + 1";
    ASSERT_EQ(grid->items[1].kind, VALUE_ARRAY) << "the element becomes an array";
    RValueArray* inner = grid->items[1].pArray;
    ASSERT_EQ(inner->length, 3);
    EXPECT_EQ(inner->items[0].kind, VALUE_REAL);
    EXPECT_EQ(inner->items[0].val, 0);
    EXPECT_EQ(inner->items[2].val, 5);
    EXPECT_EQ(g_VMArrayContainer, nullptr) << "popaf clears the current container";
}

// pushac grows the storage by half when the array's grow flag is set and that is enough, else to
// the new length.
TEST_F(BytecodeArraysTest, ExtensionGrowth) {
    datafile::DataFileWriter w;
    Asm a;
    Store2D(a, 1, "grid", 10, 0);
    const int32_t row = a.AddTo(w, "gml_main");
    Load(w);

    struct Growth {
        int32_t length;
        bool byHalf;
        int32_t capacity;
    };
    for (const Growth& g : {Growth{10, true, 15}, Growth{4, true, 11}, Growth{10, false, 11}}) {
        RValueArray* grid = NewArray("grid", g.length);
        if (g.byHalf) grid->flags |= ARRAY_FLAG_GROW_BY_HALF;
        Run(row);
        EXPECT_EQ(grid->length, 11);
        EXPECT_EQ(grid->capacity, g.capacity) << g.length << (g.byHalf ? " by half" : "");
        EXPECT_EQ(grid->items[10].pArray->items[0].val, 1);
    }
}

TEST_F(BytecodeArraysTest, ArrayErrors) {
    datafile::DataFileWriter w;
    Asm negative, notArray, huge, large, setup, outOfRange;
    Store2D(negative, 1, "grid", -1, 0);
    Store2D(notArray, 1, "number", 0, 0);
    Store2D(huge, 1, "grid", INT32_MAX, 0);
    Store2D(large, 1, "grid", 100000, 0);
    setup.PushNumber(1).PushNumber(2).PushInt32(0).Break(kPopAf);
    outOfRange.PushVar(bc::kSelf, "grid").PushInt32(5).Break(kPushAf).Popz(V);
    const int32_t negativeRow = negative.AddTo(w, "gml_negative");
    const int32_t notArrayRow = notArray.AddTo(w, "gml_not_array");
    const int32_t hugeRow = huge.AddTo(w, "gml_huge");
    const int32_t largeRow = large.AddTo(w, "gml_large");
    const int32_t setupRow = setup.AddTo(w, "gml_setup");
    const int32_t outOfRangeRow = outOfRange.AddTo(w, "gml_out_of_range");
    Load(w);

    RValueArray* grid = NewArray("grid", 1);
    Self()->AddRealByName("number", 3, 0);
    EXPECT_EQ(ThrownBy(negativeRow), "Variable Index [-1] out of range [1]");
    EXPECT_EQ(ThrownBy(notArrayRow), "variable is not an array");
    // An extension past the largest length, or one the heap refuses, is an index out of range.
    EXPECT_EQ(ThrownBy(hugeRow), "Variable Index [2147483647] out of range [1]");
    {
        RefusingHeap heap;
        EXPECT_EQ(ThrownBy(largeRow), "Variable Index [100000] out of range [1]");
    }
    EXPECT_EQ(grid->length, 1) << "a refused extension leaves the array";
    EXPECT_EQ(ThrownBy(setupRow), "Array setup incorrect");
    EXPECT_EQ(ThrownBy(outOfRangeRow), "Variable Index [5] out of range [1]");
}

TEST_F(BytecodeArraysTest, RegistersOwnerAndStatics) {
    datafile::DataFileWriter w;
    Asm refs, owner, statics, nullish, unknown;
    // pushac sets the container; savearef keeps it across popaf, which clears it; restorearef
    // brings it back once.
    refs.PushNumber(1).PushVar(bc::kSelf, "grid").PushInt32(0).Break(kPushAc).Break(kSaveARef);
    refs.PushInt32(0).Break(kPopAf).Break(kRestoreARef).Call("bc_registers", 0).Popz(V);
    refs.Break(kRestoreARef).Call("bc_registers", 0).Popz(V);
    const int32_t refsRow = refs.AddTo(w, "gml_refs");
    owner.PushInt32(1234).Break(kSetOwner).Call("bc_registers", 0).Popz(V);
    const int32_t ownerRow = owner.AddTo(w, "gml_owner");
    statics.Break(kIsStaticOk).PopVar(bc::kSelf, "before", B).Break(kSetStatic);
    statics.Break(kIsStaticOk).PopVar(bc::kSelf, "after", B);
    const int32_t staticsRow = statics.AddTo(w, "gml_statics");
    nullish.PushVar(bc::kSelf, "nothing").Break(kIsNullish).PopVar(bc::kSelf, "undefined_is", B).Popz(V);
    nullish.PushNumber(0).Break(kIsNullish).PopVar(bc::kSelf, "zero_is", B).Popz(V);
    const int32_t nullishRow = nullish.AddTo(w, "gml_nullish");
    unknown.Break(-12);
    const int32_t unknownRow = unknown.AddTo(w, "gml_unknown");
    Load(w);

    RValueArray* grid = NewArray("grid", 1);
    Run(refsRow);
    ASSERT_EQ(g_SeenContainers.size(), 2u);
    EXPECT_EQ(g_SeenContainers[0], RValueArray_Wrapper(grid));
    EXPECT_EQ(g_SeenContainers[1], nullptr) << "restorearef clears the saved container";

    Run(ownerRow);
    EXPECT_EQ(g_SeenOwner, 1234);

    Run(staticsRow);
    EXPECT_EQ(Var("before").val, 0);
    EXPECT_EQ(Var("after").val, 1);

    RValue undefined = Undef();
    Self()->AddValueByName("nothing", &undefined, 0);
    Run(nullishRow);
    EXPECT_EQ(Var("undefined_is").val, 1);
    EXPECT_EQ(Var("zero_is").val, 0);

    EXPECT_EQ(ErrorOf(unknownRow), "Unhandled break instruction fffffff4");
}

} // namespace
} // namespace bytecode_test
