#include "runtime/bytecode/listing.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "base/console.h"
#include "runtime/bytecode/handlers.h"
#include "runtime/bytecode/vm.h"
#include "runtime/bytecode/vm_services.h"
#include "runtime/code_entry.h"
#include "runtime/functions/function_registry.h"
#include "runtime/variable_names.h"

namespace {

constexpr size_t kBytesColumn = 36;
constexpr size_t kMnemonicColumn = 46;

const char* Mnemonic(uint32_t word) {
    const uint32_t opcode = word >> 24;
    switch (opcode) {
    case 5:
        return "popv";
    case 7:
        return "conv";
    case 8:
        return "mul";
    case 9:
        return "div";
    case 10:
        return "rem";
    case 11:
        return "mod";
    case 12:
        return "add";
    case 13:
        return "sub";
    case 14:
        return "and";
    case 15:
        return "or";
    case 16:
        return "xor";
    case 17:
        return "neg";
    case 18:
        return "not";
    case 19:
        return "shl";
    case 20:
        return "shr";
    case 21:
        return "set";
    case 69:
        return "pop";
    case 128:
        return "pushv";
    case 132:
        return "push.i";
    case 134:
        return "dup";
    case 153:
    case 217:
        return "call";
    case 156:
        return "ret";
    case 157:
        return "exit";
    case 158:
        return "popz";
    case 182:
        return "b";
    case 183:
        return "bt";
    case 184:
        return "bf";
    case 186:
        return "pushenv";
    case 187:
        return "popenv";
    case 192:
        return "push";
    case 193:
        return "push.l";
    case 194:
        return "push.g";
    case 195:
        return "push.b";
    case 255:
        switch (VM_Low16(word)) {
        case -11:
            return "pushref";
        case -10:
            return "isnullish";
        case -9:
            return "restorearef";
        case -8:
            return "savearef";
        case -7:
            return "setstatic";
        case -6:
            return "isstaticok";
        case -5:
            return "setowner";
        case -4:
            return "pushac";
        case -3:
            return "popaf";
        case -2:
            return "pushaf";
        case -1:
            return "chkindex";
        default:
            return "break";
        }
    default:
        return "unknown";
    }
}

const char* TypeSuffix(uint32_t type) {
    static const char* const kSuffixes[16] = {".d", ".f", ".i", ".l", ".b", ".v", ".s", ".ds",
                                              ".~", ".u", "",   "",   "",   "",   "",   ".e"};
    return kSuffixes[type & 0xF];
}

void PadTo(std::string* line, size_t column) {
    if (line->size() < column) line->append(column - line->size(), ' ');
}

void Append(std::string* line, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Append(std::string* line, const char* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    line->append(text);
}

void AppendQuoted(std::string* line, const char* text, size_t length) {
    line->push_back('"');
    if (text) line->append(text, length);
    line->push_back('"');
}

// The operand by the instruction's first type.
void AppendOperand(std::string* line, uint32_t word, const uint8_t* operand) {
    const uint32_t opcode = word >> 24;
    switch (VM_FirstType(word)) {
    case VM_TYPE_DOUBLE:
        Append(line, "%f", VM_LoadAs<double>(operand));
        break;
    case VM_TYPE_FLOAT:
        Append(line, "%f", static_cast<double>(VM_LoadAs<float>(operand)));
        break;
    case VM_TYPE_INT32: {
        const int32_t value = VM_LoadAs<int32_t>(operand);
        const char* name = nullptr;
        if (opcode == 217 && value < 100000) Function_GetInfo(value, &name, nullptr, nullptr);
        if (name)
            line->append(name);
        else
            Append(line, "%d", value);
        break;
    }
    case VM_TYPE_INT64:
        Append(line, "%lld", static_cast<long long>(VM_LoadAs<int64_t>(operand)));
        break;
    case VM_TYPE_BOOL:
        line->append(VM_LoadAs<int32_t>(operand) ? "true" : "false");
        break;
    case VM_TYPE_VARIABLE: {
        const uint32_t reference = VM_LoadAs<uint32_t>(operand);
        if (reference & 0x20000000u)
            Append(line, "$%s$", Variable_NameOfId(static_cast<int32_t>(reference & 0x7FFFFFF)));
        else
            line->append("$unknown$");
        break;
    }
    case VM_TYPE_STRING: {
        uint32_t length = 0;
        const char* text = VM_StringText(VM_LoadAs<uint32_t>(operand), &length);
        AppendQuoted(line, text, length);
        break;
    }
    case VM_TYPE_WATCH_STRING: {
        const char* text =
            g_VMServices.watchString ? g_VMServices.watchString(VM_LoadAs<int32_t>(operand)) : nullptr;
        AppendQuoted(line, text, text ? strlen(text) : 0);
        break;
    }
    case VM_TYPE_SPECIAL:
        Append(line, "%d", VM_Low16(word));
        break;
    default:
        break;
    }
}

} // namespace

int32_t Bytecode_FormatInstruction(const uint8_t* code, int32_t length, int32_t position, std::string* line) {
    line->clear();
    if (!code || position < 0 || position > length - 4) return length;
    const uint32_t word = VM_LoadAs<uint32_t>(code + position);
    // The machine's operand sizes (a watch string's index is an operand too).
    const int32_t operandSize = (word & VM_WORD_HAS_OPERAND) ? VM_OperandSize(word) : 0;
    const bool complete = operandSize <= length - position - 4;
    const int32_t size = complete ? 4 + operandSize : length - position;

    Append(line, "[%08x] %08x : ", static_cast<uint32_t>(position), word);
    for (int32_t i = 0; i < size; ++i) Append(line, "%02x", code[position + i]);
    PadTo(line, kBytesColumn);

    const uint32_t opcode = word >> 24;
    line->append(Mnemonic(word));
    const bool bit7 = opcode & 0x80, bit5 = opcode & 0x20;
    if (bit7 && !bit5) {
        line->append(TypeSuffix(VM_FirstType(word)));
    } else if (!bit7 && !bit5) {
        line->append(TypeSuffix(VM_FirstType(word)));
        line->append(TypeSuffix(VM_SecondType(word)));
    }
    PadTo(line, kMnemonicColumn);

    if (opcode == 132) {
        Append(line, "%d", VM_Low16(word));
    } else if (word & VM_WORD_HAS_OPERAND) {
        if (complete) AppendOperand(line, word, code + position + 4);
    } else if (bit5) {
        const int64_t target = position + int64_t{VM_BranchOffset(word)} * 4;
        Append(line, "0x%08x", static_cast<uint32_t>(target));
    }
    line->push_back('\n');
    return position + size;
}

int32_t Bytecode_ListInstruction(tagIConsole* console, const VMBuffer* code, int32_t position) {
    if (!code) return position;
    std::string line;
    const int32_t next = Bytecode_FormatInstruction(reinterpret_cast<const uint8_t*>(code->m_code),
                                                    code->m_size, position, &line);
    if (console && !line.empty()) console->Output("%s", line.c_str());
    return next;
}

void Bytecode_List(tagIConsole* console, const VMBuffer* code) {
    if (!code || !code->m_code) return;
    for (int32_t position = 0; position < code->m_size;)
        position = Bytecode_ListInstruction(console, code, position);
}
