// Preparing byte code for the machine: code blocks shared by several entries, byte code that must
// be refused, and the stack shuffles that could reach outside the stack block.
#include "bytecode_fixture.h"

namespace bytecode_test {
namespace {

using bc::Asm;
using bc::D;
using bc::I;
using bc::V;

using BytecodeDispatchTest = BytecodeTest;

// Two entries of one code block prepare dispatch once and share the arrays; the entry that
// prepared them can go first without taking them from the other.
TEST_F(BytecodeDispatchTest, EntriesOfOneBlockShareTheirDispatch) {
    datafile::DataFileWriter w;
    Asm block;
    block.PushNumber(1).PopVar(bc::kSelf, "first").Exit();
    const uint32_t secondStart = block.Here();
    block.PushNumber(2).PopVar(bc::kSelf, "second").Exit();
    const int32_t firstRow = block.AddTo(w, "gml_first");
    datafile::Bytecode shared;
    shared.sharesBlockOf = firstRow;
    shared.start = secondStart;
    const int32_t secondRow = w.AddCode("gml_second", shared);
    Load(w);

    auto* first = new CCode(firstRow, 0);
    CCode second(secondRow, 0);
    ASSERT_EQ(first->m_code->m_code, second.m_code->m_code);
    Run(firstRow);
    EXPECT_EQ(Var("first").val, 1);
    {
        CCode again(firstRow, 0);
        ASSERT_TRUE(again.m_code->BuildDispatch());
        ASSERT_TRUE(first->m_code->BuildDispatch());
        ASSERT_TRUE(second.m_code->BuildDispatch());
        EXPECT_EQ(first->m_code->m_handlers, second.m_code->m_handlers);
        EXPECT_EQ(again.m_code->m_offsetMap, second.m_code->m_offsetMap);
    }
    delete first; // the buffer that prepared them
    ScopedRValue result;
    VM_Execute(&second, Self(), Self(), &result, nullptr, 0, nullptr);
    EXPECT_EQ(Var("second").val, 2);
    EXPECT_EQ(Var("first").val, 1);
}

// Byte code the machine refuses before it runs any of it, each with a text naming the instruction.
TEST_F(BytecodeDispatchTest, MalformedCodeIsRefused) {
    struct Case {
        const char* name;
        void (*build)(Asm& a);
        const char* text;
    };
    const Case cases[] = {
        {"operand past the end", [](Asm& a) { a.PushI(1).Popz(I).Op("push", I); },
         "push (c0020000) at offset 8 has its operand past the end of the 12-byte code"},
        {"branch outside the code", [](Asm& a) { a.PushI(1).Popz(I).Put32(0xB6000000u | 100); },
         "b (b6000064) at offset 8 branches to 408, outside the code"},
        {"branch before the code", [](Asm& a) { a.Put32(0xB6000000u | 0x7FFFFF); },
         "b (b67fffff) at offset 0 branches to -4, outside the code"},
        {"branch inside an instruction",
         [](Asm& a) { a.PushD(1).Popz(D).Put32(0xB6000000u | (0x7FFFFF & -3)); },
         "b (b67ffffd) at offset 16 branches to 4, inside an instruction"},
        {"string past the table", [](Asm& a) { a.PushS(100000).Popz(bc::S); },
         "push (c0060000) at offset 0 names string 100000; the string table holds"},
        {"built-in past the registered ones", [](Asm& a) { a.CallNumber(99999, 0).Popz(V); },
         "call (d9020000) at offset 0 calls built-in 99999;"},
        {"negative built-in", [](Asm& a) { a.CallNumber(-5, 0).Popz(V); },
         "call (d9020000) at offset 0 calls built-in -5;"},
    };
    datafile::DataFileWriter w;
    std::vector<int32_t> rows;
    for (const Case& c : cases) {
        Asm a;
        c.build(a);
        rows.push_back(a.AddTo(w, std::string("gml_") + c.name));
    }
    Load(w);
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        g_ErrorsSuppressed = true;
        const RValue result = Run(rows[i]);
        g_ErrorsSuppressed = false;
        EXPECT_EQ(result.kind, VALUE_UNSET) << "nothing ran";
        const std::string text = VM_LastErrorText();
        EXPECT_NE(text.find(std::string("Bad byte code in gml_") + cases[i].name + ": "), std::string::npos)
            << text;
        EXPECT_NE(text.find(cases[i].text), std::string::npos) << text;
        CCode code(rows[i], 0);
        EXPECT_FALSE(code.m_code->BuildDispatch());
    }
}

// dup copies may be far larger than the room the loop keeps: the stack grows first. An exchange
// reaching above the block's top is refused.
TEST_F(BytecodeDispatchTest, DupStaysInsideTheStack) {
    datafile::DataFileWriter w;
    Asm big;
    const int32_t bigRow = big.Dup(D, 4095).Call("bc_probe", 0).Popz(V).AddTo(w, "gml_big"); // 4096 doubles
    Asm swap;
    const int32_t swapRow = swap.PushNumber(1).Dup(V, 0x8000 | 0x7FF).AddTo(w, "gml_swap");
    Asm swapTwo;
    swapTwo.PushNumber(1).PushNumber(2).Dup(V, 0x8000 | (1 << 11) | 1); // exchange the two values
    swapTwo.PopVar(bc::kSelf, "top").PopVar(bc::kSelf, "under");
    const int32_t swapTwoRow = swapTwo.AddTo(w, "gml_swap_two");
    Load(w);

    std::vector<RValue> args(2100, Real(0));
    CCode code(bigRow, 0);
    VM_Execute(&code, Self(), Self(), nullptr, nullptr, static_cast<int32_t>(args.size()), args.data());
    EXPECT_EQ(g_Probe.calls, 1);
    EXPECT_GT(g_Probe.stackSize, 2 * VM_STACK_BLOCK_SIZE);

    g_ErrorsSuppressed = true;
    Run(swapRow);
    g_ErrorsSuppressed = false;
    EXPECT_STREQ(VM_LastErrorText(),
                 "DoDup :: Execution Error - the exchange reaches above the top of the stack");

    Run(swapTwoRow);
    EXPECT_EQ(Var("top").val, 1);
    EXPECT_EQ(Var("under").val, 2);
}

} // namespace
} // namespace bytecode_test
