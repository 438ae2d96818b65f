// The byte-code machine under a connected debugger: breakpoints with and without conditions, the
// table's rules for the addresses the debugger sends, stepping by lines and depth, watches, the
// poll from inside long-running byte code, the frame an exception leaves behind, and the listing.
#include "bytecode_fixture.h"
#include "datafile/debug_side_file.h"
#include "debugger_fixture.h"
#include "runner/debugger/debug_buffer.h"
#include "runner/debugger/debug_objects.h"
#include "runner/host_state.h"
#include "runtime/bytecode/listing.h"
#include "runtime/bytecode/vm_debug.h"
#include "runtime/calls.h"
#include "runtime/debug_info.h"

namespace debugger_test {
namespace {

using bc::Asm;
using bc::D;
using bc::I;
using bc::S;
using bc::V;
using bytecode_test::BytecodeTest;

class BytecodeDebugTest : public BytecodeTest {
protected:
    void SetUp() override {
        BytecodeTest::SetUp();
        Debug_Reset();
        Debug_RegisterVMServices();
        server_ = new ScriptedServer();
        Debug_SetServer(server_);
        Debug_SetConnected(true);
    }
    void TearDown() override {
        Debug_Reset();
        DebugInfo_Free();
        g_Running = false;
        g_VMDebugServices = VMDebugServices{};
        BytecodeTest::TearDown();
    }

    // The address of an instruction of a code row: its block in the loaded data file plus the offset.
    static uint64_t AddressOf(int32_t row, uint32_t offset) {
        CCode code(row, 0);
        return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(code.m_code->m_code)) + offset;
    }
    // Command 9 with one breakpoint.
    static void Break(uint64_t address, const std::vector<uint8_t>& condition = {}, bool add = true) {
        Send(Packet(9)
                 .S32(1)
                 .U64(address)
                 .U32(add ? 1 : 0)
                 .U32(static_cast<uint32_t>(condition.size()))
                 .Bytes(condition));
    }
    // Every stop answers with a resume, noting the function and line it stopped at.
    void ResumeAtEveryStop() {
        server_->SetService([this] {
            const VMFrame* frame = VM_CurrentFrame();
            stops_.push_back(std::string(frame && frame->scriptName ? frame->scriptName : "?") + ":" +
                             std::to_string(VM_FrameLine(frame)));
            Send(Packet(4));
        });
    }

    ScriptedServer* server_ = nullptr;
    std::vector<std::string> stops_;
    ConsoleCapture console_;
};

// [SECTION] Breakpoints

// A condition stops above 0.5 and when it cannot be evaluated; the instruction under the break word
// runs once the debugger resumes, and the break words go back in.
TEST_F(BytecodeDebugTest, ConditionsDecideWhetherABreakpointStops) {
    datafile::DataFileWriter w;
    Asm a;
    a.PushNumber(1).PopVar(bc::kSelf, "a");
    const uint32_t at = a.Here();
    a.PushNumber(2).PopVar(bc::kSelf, "b");
    const int32_t row = a.AddTo(w, "gml_main");
    Load(w);
    ResumeAtEveryStop();
    struct Case {
        const char* what;
        std::vector<uint8_t> condition;
        size_t stops;
    };
    auto constant = [](double d) { return Expression(Asm().PushD(d).Conv(D, V).Ret(V).Finish()); };
    const int32_t fail = Function_Find("bc_fail");
    const Case cases[] = {
        {"none", {}, 1},
        {"0.5", constant(0.5), 0},
        {"0.6", constant(0.6), 1},
        {"an error", Expression(Asm().CallNumber(fail, 0).Ret(V).Finish()), 1},
        {"a cut condition", std::vector<uint8_t>{1, 0}, 1},
    };
    for (const Case& c : cases) {
        stops_.clear();
        Break(AddressOf(row, at), c.condition);
        Debug_SetBreakpoints();
        Run(row);
        EXPECT_EQ(stops_.size(), c.stops) << c.what;
        EXPECT_EQ(Var("a").val, 1) << c.what;
        EXPECT_EQ(Var("b").val, 2) << c.what; // the restored instruction ran
        EXPECT_TRUE(VM_BreakWordsWritten()) << c.what;
        EXPECT_FALSE(g_ErrorOccurred) << c.what;
        Debug_ClearBreakpoints();
        Break(AddressOf(row, at), {}, false);
        EXPECT_EQ(VM_FindBreakpoint(AddressOf(row, at)), nullptr) << c.what;
    }
}

// The table takes only instruction starts of loaded code; an address already there keeps its
// entry; a full table ignores more; clearing puts every word back.
TEST_F(BytecodeDebugTest, TheTableTakesOnlyInstructionStartsOfLoadedCode) {
    datafile::DataFileWriter w;
    Asm a;
    a.PushD(2.5).PopVar(bc::kSelf, "x", D); // 12 bytes, then 8
    const int32_t row = a.AddTo(w, "gml_main");
    Load(w);
    const uint64_t start = AddressOf(row, 0);
    uint32_t original[5];
    memcpy(original, reinterpret_cast<const void*>(start), sizeof original);
    std::vector<uint8_t> stack(64, 0);
    const uint64_t forged[] = {0,
                               start + 4,  // the double's first word
                               start + 2,  // misaligned
                               start + 16, // the pop's operand
                               start + 20, // the end of the code
                               static_cast<uint64_t>(reinterpret_cast<uintptr_t>(stack.data())),
                               0xFFFFFFFFull};
    Packet list(9);
    list.S32(static_cast<int32_t>(std::size(forged)) + 3);
    for (uint64_t address : forged) list.U64(address).U32(1).U32(0);
    const std::vector<uint8_t> condition = Expression(Asm().PushD(0.6).Conv(D, V).Ret(V).Finish());
    list.U64(start).U32(1).U32(0);                                                        // kept
    list.U64(start).U32(1).U32(static_cast<uint32_t>(condition.size())).Bytes(condition); // ignored
    list.U64(start + 12).U32(1).U32(0);
    EXPECT_TRUE(Send(list).empty());
    EXPECT_TRUE(Debug_Ready());
    int entries = 0;
    for (int32_t i = 0; i < VM_BREAKPOINT_COUNT; ++i)
        entries += VM_Breakpoint(i)->address != VM_BREAKPOINT_FREE;
    EXPECT_EQ(entries, 2);
    ASSERT_NE(VM_FindBreakpoint(start), nullptr);
    EXPECT_EQ(VM_FindBreakpoint(start)->condition, nullptr);
    EXPECT_EQ(VM_FindBreakpoint(start)->savedWord, original[0]);

    Debug_SetBreakpoints();
    const auto* words = reinterpret_cast<const uint32_t*>(start);
    EXPECT_EQ(words[0], VM_BREAK_WORD);
    EXPECT_EQ(words[1], original[1]); // operands never patched
    EXPECT_EQ(words[3], VM_BREAK_WORD);
    // Prepared while the break words stand, the code is prepared as the program has it.
    CCode code(row, 0);
    ASSERT_TRUE(code.m_code->BuildDispatch());
    EXPECT_EQ(code.m_code->m_offsetMap[0], 0);
    EXPECT_EQ(code.m_code->m_offsetMap[1], -1);
    EXPECT_EQ(code.m_code->m_offsetMap[3], 1);
    Debug_ClearBreakpoints();
    EXPECT_EQ(memcmp(original, words, sizeof original), 0);

    // 256 entries at most.
    std::vector<uint32_t> big(2 * (VM_BREAKPOINT_COUNT + 4), 0x84FF0000u); // push.i, one word each
    CCode many(0x7FFFFFFF, 0);
    many.m_code = new VMBuffer();
    many.m_code->m_code = big.data();
    many.m_code->m_size = static_cast<int32_t>(big.size() * 4);
    int added = 0;
    for (size_t i = 0; i < big.size(); ++i)
        added += Debug_AddBreakpoint(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(&big[i])), nullptr, 0);
    EXPECT_EQ(added, VM_BREAKPOINT_COUNT - 2);
    VM_ResetBreakpoints();
}

// Disconnecting empties the table and puts the words back, so the fast loop runs the program as it
// was.
TEST_F(BytecodeDebugTest, ADisconnectLeavesTheCodeAsItWas) {
    datafile::DataFileWriter w;
    Asm a;
    a.PushD(2.5).PopVar(bc::kSelf, "x", D);
    const int32_t row = a.AddTo(w, "gml_main");
    Load(w);
    const std::vector<uint8_t> never = Expression(Asm().PushD(0).Conv(D, V).Ret(V).Finish());
    Break(AddressOf(row, 0), never);
    Debug_SetBreakpoints();
    Run(row);
    EXPECT_EQ(Var("x").val, 2.5);
    Debug_SocketClosed();
    EXPECT_FALSE(Debug_IsConnected());
    EXPECT_EQ(VM_FindBreakpoint(AddressOf(row, 0)), nullptr);
    BRObjectBase* other = JS_NewObject();
    Run(row, {}, other);
    EXPECT_EQ(BRObjectBase_FindVarByName(other, "x")->val, 2.5);
}

// [SECTION] Stepping

// scr_mid runs at depth 2 (main calls it in place); its line 0 calls scr_inner (depth 3). From a
// breakpoint on line 0, each step mode stops where it should.
TEST_F(BytecodeDebugTest, StepsStopByLineAndDepth) {
    datafile::DataFileWriter w;
    Asm inner;
    inner.PushNumber(7).PopVar(bc::kSelf, "inner");
    const int32_t innerRow = inner.AddTo(w, "txl_Script_scr_inner");
    Asm mid;
    mid.Call("txl_Script_scr_inner", 0).Popz(V);
    const uint32_t line1 = mid.Here();
    mid.PushNumber(5).PopVar(bc::kSelf, "z");
    const uint32_t line2 = mid.Here();
    mid.PushNumber(6).PopVar(bc::kSelf, "w");
    const int32_t midRow = mid.AddTo(w, "txl_Script_scr_mid");
    w.AddScript("scr_inner");
    w.AddScript("scr_mid");
    Asm main;
    const int32_t mainRow = main.Call("txl_Script_scr_mid", 0).Popz(V).AddTo(w, "gml_main");

    datafile::DebugSideFile side;
    side.AddCode(midRow, "scr_inner();\nz = 5;\nw = 6;\n", {{0, 0}, {line1, 1}, {line2, 2}});
    side.AddCode(innerRow, "inner = 7;\n", {{0, 0}});
    TempFolder folder;
    folder.Write("game.brdebug", side.Build());
    DebugInfo_Load((folder.Path() + "/game.win").c_str());
    Load(w);

    struct Case {
        int32_t mode;
        std::vector<std::string> stops;
    };
    const Case cases[] = {
        {0, {"txl_Script_scr_mid:1", "txl_Script_scr_inner:1"}},
        {1, {"txl_Script_scr_mid:1", "txl_Script_scr_mid:2"}},
        {2, {"txl_Script_scr_mid:1"}},
    };
    for (const Case& c : cases) {
        stops_.clear();
        std::string innerAtStop = "?";
        server_->SetService([&] {
            const VMFrame* frame = VM_CurrentFrame();
            stops_.push_back(std::string(frame->scriptName) + ":" + std::to_string(VM_FrameLine(frame)));
            if (stops_.size() == 1) {
                EXPECT_EQ(VM_FrameDepth(frame), 2);
                Send(Packet(6).S32(c.mode));
            } else {
                RValue inner = Var("inner");
                innerAtStop = (inner.kind & KIND_MASK) == VALUE_UNSET ? "unset" : std::to_string(inner.val);
                Send(Packet(4));
            }
        });
        BRObjectBase* self = JS_NewObject();
        Break(AddressOf(midRow, 0));
        Debug_SetBreakpoints();
        self_ = self;
        Run(mainRow);
        Debug_ClearBreakpoints();
        Break(AddressOf(midRow, 0), {}, false);
        EXPECT_EQ(stops_, c.stops) << "mode " << c.mode;
        if (c.mode == 1) {
            EXPECT_EQ(innerAtStop, "7.000000"); // over: the call ran whole
        }
        if (c.mode == 0) {
            EXPECT_EQ(innerAtStop, "unset"); // into: stopped before its first store
        }
        EXPECT_EQ(Var("w").val, 6) << "mode " << c.mode;
        EXPECT_EQ(g_VMStep.state, c.mode == 2 ? 2 : -1) << "mode " << c.mode; // step out never stopped
        g_VMStep.state = -1;
    }
}

// [SECTION] Watches and the poll

TEST_F(BytecodeDebugTest, WatchesFixUpNamesAndFailWhole) {
    datafile::DataFileWriter w;
    Asm a;
    a.PushNumber(40).PopVar(bc::kSelf, "hp");
    const uint32_t at = a.Here();
    a.PushNumber(1).PopVar(bc::kSelf, "after");
    const int32_t row = a.AddTo(w, "gml_main");
    Load(w);

    // self.hp + 2 by the names "hp" and "bc_sum".
    Asm sum;
    sum.PushVarId(bc::kSelf, 0);
    const uint32_t pushAt = 0;
    sum.PushNumber(2);
    const uint32_t callAt = sum.Here();
    sum.CallNumber(12345, 2).Ret(V);
    const std::vector<uint8_t> sumCode = sum.Finish();
    // A watch string: the word before its index becomes the push.
    Asm text;
    text.Put32(0).Put32(0).Conv(S, V).Ret(V);
    const std::vector<uint8_t> textCode = text.Finish();

    auto watches = [&](bool badName, uint32_t badOffset) {
        Packet p(10);
        p.U32(4);
        // 1: self.hp + 2
        p.U32(1).String("hp + 2").U32(static_cast<uint32_t>(sumCode.size())).Bytes(sumCode);
        p.U32(1)
            .String(badName ? "no_such_name" : "hp")
            .U32(1)
            .U32(static_cast<uint32_t>(bc::kSelf))
            .U32(pushAt);
        p.U32(1).String("bc_sum").U32(1).U32(callAt + 4);
        p.U32(0).U32(0);
        // 2: a watch string
        p.U32(2).String("\"hi\"").U32(static_cast<uint32_t>(textCode.size())).Bytes(textCode);
        p.U32(0).U32(0).U32(1).String("hi").U32(1).U32(4);
        // 3: a push fix-up outside the code
        p.U32(3).String("x").U32(static_cast<uint32_t>(textCode.size())).Bytes(textCode);
        p.U32(0).U32(0).U32(1).String("hi").U32(1).U32(badOffset);
        // 4: a constant
        const std::vector<uint8_t> three = Asm().PushNumber(3).Ret(V).Finish();
        p.U32(4)
            .String("3")
            .U32(static_cast<uint32_t>(three.size()))
            .Bytes(three)
            .U32(0)
            .U32(0)
            .U32(0)
            .U32(0);
        Reader r = ReplyTo(p, 10);
        std::vector<std::string> out;
        const uint32_t count = r.U32();
        for (uint32_t i = 0; i < count; ++i) {
            const uint32_t id = r.U32();
            out.push_back(std::to_string(id) + "=" + r.Value());
        }
        EXPECT_EQ(r.Left(), 0u);
        return out;
    };
    std::vector<std::vector<std::string>> seen;
    server_->SetService([&] {
        seen.push_back(watches(false, 4));
        seen.push_back(watches(false, 0)); // offset - 4 lies before the code
        seen.push_back(watches(true, 4));  // a failed name fails every later watch too
        Send(Packet(4));
    });
    Break(AddressOf(row, at));
    Debug_SetBreakpoints();
    Run(row);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], (std::vector<std::string>{"1=0:42", "2=1:hi", "3=1:hi", "4=0:3"}));
    EXPECT_EQ(seen[1], (std::vector<std::string>{"1=0:42", "2=1:hi", "3=1:Unable to evaluate", "4=0:3"}));
    EXPECT_EQ(seen[2], (std::vector<std::string>{"1=1:Unable to evaluate", "2=1:Unable to evaluate",
                                                 "3=1:Unable to evaluate", "4=1:Unable to evaluate"}));
    EXPECT_EQ(Var("after").val, 1);
    EXPECT_FALSE(g_ErrorsSuppressed);

    // Without byte code running the expression runs on a dummy instance.
    Reader r = ReplyTo(Packet(10)
                           .U32(1)
                           .U32(9)
                           .String("3")
                           .U32(static_cast<uint32_t>(Asm().PushNumber(3).Ret(V).Finish().size()))
                           .Bytes(Asm().PushNumber(3).Ret(V).Finish())
                           .U32(0)
                           .U32(0)
                           .U32(0)
                           .U32(0),
                       10);
    EXPECT_EQ(r.U32(), 1u);
    EXPECT_EQ(r.U32(), 9u);
    EXPECT_EQ(r.Value(), "0:3");
}

// While the main loop runs, long byte code services the link every 20000 instructions once half a
// second has passed since its last service.
TEST_F(BytecodeDebugTest, LongByteCodePollsTheLink) {
    datafile::DataFileWriter w;
    Asm a;
    a.PushNumber(0).PopLocal("i");
    a.Label("top").PushLocal("i").PushNumber(1).Op("add", V, V).PopLocal("i");
    a.PushLocal("i").PushNumber(6000).Op("set", V, V, 0x0100 /* below */).Branch("bt", "top");
    const int32_t row = a.AddTo(w, "gml_main", 1);
    Load(w);
    // The clock and the link's service time are the test's.
    static int64_t now, serviced;
    static int polls;
    now = 1000000, serviced = 0, polls = 0;
    g_VMDebugServices.now = [] { return now; };
    g_VMDebugServices.lastServiced = [] { return serviced; };
    g_VMDebugServices.poll = [] {
        ++polls;
        serviced = now;
    };
    Run(row); // the main loop is not running: no poll
    EXPECT_EQ(polls, 0);
    g_Running = true;
    Run(row); // 10 instructions x 6000: the count passes 20000 three times, the first one polls
    EXPECT_EQ(polls, 1);
    now += 500000; // not more than half a second
    Run(row);
    EXPECT_EQ(polls, 1);
    now += 1;
    Run(row);
    EXPECT_EQ(polls, 2);
}

// [SECTION] An exception leaving the debug loop

TEST_F(BytecodeDebugTest, AnExceptionLeavesACopyOfWhereItWas) {
    datafile::DataFileWriter w;
    Asm a;
    a.PushNumber(1).PopVar(bc::kSelf, "a").Call("bc_fail", 0).Popz(V);
    const int32_t row = a.AddTo(w, "gml_fails");
    Asm fine;
    const int32_t fineRow = fine.PushNumber(2).PopVar(bc::kSelf, "b").AddTo(w, "gml_fine");
    Load(w);
    EXPECT_THROW(Run(row), BRTXLException);
    const VMFrame* left = VM_CurrentFrame();
    ASSERT_EQ(left, VM_ExceptionFrameCopy());
    EXPECT_STREQ(left->scriptName, "gml_fails");
    EXPECT_EQ(left->callRecord, nullptr);
    EXPECT_EQ(left->stackBase, nullptr);

    // The paused game state shows it, with no call records.
    g_DebuggerPause = true;
    Reader r = ReplyTo(Packet(11).S32(64 | 32 | 16), 11);
    EXPECT_EQ(r.U64(), AddressOf(row, 0));
    EXPECT_GT(r.U32(), 0u);
    // A new execution starts outermost and leaves no frame behind.
    Run(fineRow);
    EXPECT_EQ(VM_CurrentFrame(), nullptr);
    EXPECT_EQ(Var("b").val, 2);
}

// The debugger runs code with a locals object of its own; asked to, the debug loop releases it.
TEST_F(BytecodeDebugTest, TheDebugLoopReleasesASuppliedLocalsObjectWhenAsked) {
    datafile::DataFileWriter w;
    Asm a;
    const int32_t row = a.PushNumber(4).PopLocal("n").PushLocal("n").Ret(V).AddTo(w, "gml_main", 1);
    Load(w);
    for (bool release : {false, true}) {
        BRObjectBase* locals = Locals_Create(1);
        CCode code(row, 0);
        ScopedRValue result;
        VM_ExecuteDebug(&code, Self(), Self(), &result, locals, release);
        EXPECT_EQ(result.val, 4) << release;
        EXPECT_EQ(Debug_IsLiveObject(locals), !release);
        if (!release) {
            EXPECT_EQ(BRObjectBase_FindVarByName(locals, "n")->val, 4);
        }
    }
}

// [SECTION] The listing

TEST_F(BytecodeDebugTest, TheListingPrintsOneLinePerInstruction) {
    datafile::DataFileWriter w;
    const int32_t text = w.StringIndex("text");
    Asm a;
    a.PushI(5).PopVar(bc::kSelf, "x", I).PushS(static_cast<uint32_t>(text)).Popz(S);
    a.PushNumber(1).PushNumber(2).Call("bc_sum", 2).Popz(V);
    a.Label("top").Branch("b", "top").PushD(0.5).PushB(true);
    const int32_t row = a.AddTo(w, "gml_main");
    Load(w);
    CCode code(row, 0);
    const auto* bytes = reinterpret_cast<const uint8_t*>(code.m_code->m_code);
    uint32_t xOperand;
    memcpy(&xOperand, bytes + 8, 4);
    char popLine[128];
    // Bytes past column 36 push the mnemonic on; its suffixes still run to column 46 where they can.
    snprintf(popLine, sizeof popLine, "[00000004] 4525ffff : ffff2545%02x%02x%02x%02xpop.v.i $x$\n", bytes[8],
             bytes[9], bytes[10], bytes[11]);
    EXPECT_STREQ(Variable_NameOfId(static_cast<int32_t>(xOperand & 0x7FFFFFF)), "x");

    std::string listed;
    static std::string* sink = nullptr;
    sink = &listed;
    Console_SetOutputHook([](const char* t) { *sink += t; });
    Bytecode_List(g_pDebugConsole, code.m_code);
    Console_SetOutputHook(nullptr);
    const std::string expected = std::string("[00000000] 840f0005 : 05000f84      push.i.e  5\n") + popLine +
                                 "[0000000c] c0060000 : 000006c000000000push.s  \"text\"\n"
                                 "[00000014] 9e060000 : 0000069e      popz.s    \n"
                                 "[00000018] 840f0001 : 01000f84      push.i.e  1\n"
                                 "[0000001c] 07520000 : 00005207      conv.i.v  \n"
                                 "[00000020] 840f0002 : 02000f84      push.i.e  2\n"
                                 "[00000024] 07520000 : 00005207      conv.i.v  \n"
                                 "[00000028] d9020002 : 020002d900000000call.i  bc_sum\n"
                                 "[00000030] 9e050000 : 0000059e      popz.v    \n"
                                 "[00000034] b6000000 : 000000b6      b         0x00000034\n"
                                 "[00000038] c0000000 : 000000c0000000000000e03fpush.d0.500000\n"
                                 "[00000044] c0040000 : 000004c001000000push.b  true\n";
    EXPECT_EQ(listed, expected);
    EXPECT_EQ(text, 0);

    // One instruction at a time; an operand cut off by the end lists what is there.
    std::string line;
    EXPECT_EQ(Bytecode_FormatInstruction(bytes, 0x48, 0x44, &line), 0x48);
    EXPECT_EQ(line, "[00000044] c0040000 : 000004c0      push.b    \n");
}

} // namespace
} // namespace debugger_test
