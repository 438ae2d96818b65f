// Preparing a code buffer for the fast loop: one handler per instruction (the opcode's handler, or
// one of the four fast handlers), the map from code words to instruction numbers, and the registry
// that shares both between the buffers of one code block.
//
// Byte code comes from the data file, so the preparation also checks it once: every operand lies
// inside the buffer, every branch lands on an instruction (or the end), every string push names a
// string of the table and every built-in call a registered built-in. A buffer that fails is
// refused with a text naming the instruction; the handlers never check these again.
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "base/memory_manager.h"
#include "runtime/bytecode/handlers.h"
#include "runtime/bytecode/vm.h"
#include "runtime/code_entry.h"
#include "runtime/functions/function_registry.h"
#include "runtime/open_hash_map.h"

struct VMDispatch {
    const uint32_t* code;
    int32_t length;
    VMHandler* handlers; // count + 1, the last null
    int32_t* offsetMap;  // length / 4 + 1, the last 0
    int32_t users;       // buffers holding the arrays
    bool registered;     // the registry maps `code` to this record
    char error[256];     // empty when the code can run
};

namespace {

struct CodeAddressTraits {
    static int32_t Hash(const uint32_t* const& p) {
        const uint64_t a = reinterpret_cast<uintptr_t>(p) >> 2;
        return static_cast<int32_t>((a ^ (a >> 29)) * 0x9E3779B1u & 0x7FFFFFFF);
    }
    static bool Equal(const uint32_t* const& a, const uint32_t* const& b) { return a == b; }
};
using DispatchRegistry = OpenHashMap<const uint32_t*, VMDispatch*, CodeAddressTraits>;

DispatchRegistry& Registry() {
    static DispatchRegistry* registry = new DispatchRegistry(8); // lives for the process
    return *registry;
}

bool Refuse(VMDispatch* d, const char* format, ...) __attribute__((format(printf, 2, 3)));
bool Refuse(VMDispatch* d, const char* format, ...) {
    va_list args;
    va_start(args, format);
    vsnprintf(d->error, sizeof d->error, format, args);
    va_end(args);
    return false;
}

bool IsBranch(int32_t op) {
    return op == VM_OP_B || op == VM_OP_BT || op == VM_OP_BF || op == VM_OP_PUSHENV || op == VM_OP_POPENV;
}

// The exit form of popenv carries no branch.
bool BranchTargetUsed(uint32_t word) {
    return !(VM_OpIndex(word) == VM_OP_POPENV && ((word >> 16) & 0xFF) == 0xF0);
}

// The handler of one instruction: a fast form where one applies, else the opcode's.
VMHandler ChooseHandler(uint32_t word, const uint8_t* operand) {
    const int32_t op = VM_OpIndex(word);
    const bool hasOperand = word & VM_WORD_HAS_OPERAND;
    if (op == VM_OP_POP && hasOperand && VM_FirstType(word) == VM_TYPE_VARIABLE &&
        VM_SecondType(word) == VM_TYPE_VARIABLE && VM_Low16(word) == -7) {
        return VM_PopLocalFast;
    }
    if (op == VM_OP_CONV && ((word >> 16) & 0xFF) == 0x52 && (word & 0xF00) == 0) return VM_ConvIntToVarFast;
    if (op == VM_OP_CALL && hasOperand && VM_FirstType(word) == VM_TYPE_INT32) {
        const int32_t n = VM_LoadAs<int32_t>(operand);
        if (n < 100000) return VM_CallBuiltinFast;
        if (n <= 500000 && n != 499999) return VM_CallScriptFast;
    }
    return g_VMOpcodeHandlers[op];
}

// Checks the code and fills the arrays -> false with the reason in d->error.
bool Build(VMDispatch* d) {
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(d->code);
    const int32_t length = d->length;
    if (length % 4 != 0) return Refuse(d, "its %d bytes are not whole 32-bit words", length);

    // Count the instructions, checking that each operand lies inside the code.
    int32_t count = 0;
    for (int32_t o = 0; o < length; ++count) {
        const uint32_t word = VM_LoadAs<uint32_t>(bytes + o);
        const int32_t size = 4 + ((word & VM_WORD_HAS_OPERAND) ? VM_OperandSize(word) : 0);
        if (size > length - o)
            return Refuse(d,
                          "%s (%08x) at offset %d has its operand past the end of the "
                          "%d-byte code",
                          VM_Mnemonic(word), word, o, length);
        o += size;
    }

    d->handlers = static_cast<VMHandler*>(MemoryManager_Alloc(
        sizeof(VMHandler) * (static_cast<uint64_t>(count) + 1), "Files/Code/VMBuffer", 159, true));
    d->offsetMap = static_cast<int32_t*>(MemoryManager_Alloc(
        sizeof(int32_t) * (static_cast<uint64_t>(length) / 4 + 1), "Files/Code/VMBuffer", 160, true));
    for (int32_t i = 0; i < length / 4; ++i) d->offsetMap[i] = -1;

    const int32_t builtinCount = Function_Count();
    const uint32_t stringCount = VM_StringCount();
    int32_t n = 0;
    for (int32_t o = 0; o < length; ++n) {
        const uint32_t word = VM_LoadAs<uint32_t>(bytes + o);
        const bool hasOperand = word & VM_WORD_HAS_OPERAND;
        const uint8_t* operand = bytes + o + 4;
        const int32_t op = VM_OpIndex(word);
        if (hasOperand && op == VM_OP_PUSH && VM_FirstType(word) == VM_TYPE_STRING &&
            VM_LoadAs<uint32_t>(operand) >= stringCount) {
            return Refuse(d, "%s (%08x) at offset %d names string %u; the string table holds %u",
                          VM_Mnemonic(word), word, o, VM_LoadAs<uint32_t>(operand), stringCount);
        }
        if (hasOperand && op == VM_OP_CALL && VM_FirstType(word) == VM_TYPE_INT32) {
            const int32_t function = VM_LoadAs<int32_t>(operand);
            if (function < 100000 && (function < 0 || function >= builtinCount))
                return Refuse(d, "%s (%08x) at offset %d calls built-in %d; %d are registered",
                              VM_Mnemonic(word), word, o, function, builtinCount);
        }
        d->offsetMap[o / 4] = n;
        d->handlers[n] = ChooseHandler(word, operand);
        o += 4 + (hasOperand ? VM_OperandSize(word) : 0);
    }

    // Branches land on an instruction, or on the end of the code (the function ends there).
    for (int32_t o = 0; o < length;) {
        const uint32_t word = VM_LoadAs<uint32_t>(bytes + o);
        const bool hasOperand = word & VM_WORD_HAS_OPERAND;
        if (!hasOperand && (word & 0x20000000u) && IsBranch(VM_OpIndex(word)) && BranchTargetUsed(word)) {
            const int64_t target = o + int64_t{VM_BranchOffset(word)} * 4;
            if (target < 0 || target > length || (target < length && d->offsetMap[target / 4] < 0))
                return Refuse(
                    d, "%s (%08x) at offset %d branches to %" PRId64 "%s", VM_Mnemonic(word), word, o, target,
                    target < 0 || target > length ? ", outside the code" : ", inside an instruction");
        }
        o += 4 + (hasOperand ? VM_OperandSize(word) : 0);
    }
    return true;
}

void FreeDispatch(VMDispatch* d) {
    MemMgr_Free(d->handlers);
    MemMgr_Free(d->offsetMap);
    delete d;
}

} // namespace

bool VMBuffer::BuildDispatch() {
    if (m_dispatch) return m_dispatch->error[0] == '\0';
    DispatchRegistry& registry = Registry();
    if (VMDispatch** shared = registry.Find(m_code); shared && (*shared)->length == m_size) {
        m_dispatch = *shared;
        ++m_dispatch->users;
    } else {
        auto* d = new VMDispatch{m_code, m_size, nullptr, nullptr, 1, false, {}};
        // A second buffer at the same address with another length gets arrays of its own.
        if (!shared) {
            registry.Insert(m_code, d);
            d->registered = true;
        }
        Build(d);
        m_dispatch = d;
    }
    m_handlers = m_dispatch->handlers;
    m_offsetMap = m_dispatch->offsetMap;
    return m_dispatch->error[0] == '\0';
}

const char* VMBuffer::DispatchError() const {
    return m_dispatch ? m_dispatch->error : "";
}

void VMBuffer::Unregister() {
    VMDispatch* d = m_dispatch;
    m_dispatch = nullptr;
    m_handlers = nullptr;
    m_offsetMap = nullptr;
    if (!d || --d->users > 0) return;
    if (d->registered) Registry().Remove(d->code);
    FreeDispatch(d);
}

void VMBuffer_ForgetPrepared() {
    DispatchRegistry& registry = Registry();
    for (int32_t i = 0; i < registry.Capacity(); ++i) {
        DispatchRegistry::Entry& entry = registry.Entries()[i];
        if (entry.hash != 0) entry.value->registered = false;
    }
    registry.Destroy();
}
