// A small byte-code assembler for tests and benchmarks of data files run as byte code: an
// instruction is a mnemonic, its types and its low 16 bits, with an operand where the mnemonic
// takes one; variables and functions named by name become uses that the writer threads through its
// VARI and FUNC chunks, so the runner's loader patches their ids as it does for any file. Labels
// resolve branches and code offsets. It writes bytes only and checks nothing the runner checks.
//
//     datafile::bc::Asm a;
//     a.PushI(3).Conv(bc::I, bc::V).PopVar(bc::kSelf, "x").Ret(bc::V);
//     a.AddTo(writer, "gml_main");
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "datafile_writer.h"

namespace datafile::bc {

// Types of the instruction word.
enum Type : uint32_t { D = 0, F = 1, I = 2, L = 3, B = 4, V = 5, S = 6, W = 7, Del = 8, Uns = 9, E = 15 };

// Scopes.
constexpr int32_t kSelf = -1, kOther = -2, kAll = -3, kNoone = -4, kGlobal = -5, kBuiltin = -6, kLocal = -7,
                  kStackTop = -9, kKeyed = -10, kNever = -14, kArgument = -15, kStatic = -16;

// Opcode bytes by mnemonic.
inline uint8_t Opcode(std::string_view m) {
    static const std::map<std::string_view, uint8_t> kOpcodes = {
        {"push", 0xC0},   {"pushv", 0x80}, {"push.l", 0xC1}, {"push.g", 0xC2},  {"push.b", 0xC3},
        {"push.i", 0x84}, {"pop", 0x45},   {"popv", 0x05},   {"dup", 0x86},     {"conv", 0x07},
        {"mul", 0x08},    {"div", 0x09},   {"rem", 0x0A},    {"mod", 0x0B},     {"add", 0x0C},
        {"sub", 0x0D},    {"and", 0x0E},   {"or", 0x0F},     {"xor", 0x10},     {"neg", 0x11},
        {"not", 0x12},    {"shl", 0x13},   {"shr", 0x14},    {"set", 0x15},     {"b", 0xB6},
        {"bt", 0xB7},     {"bf", 0xB8},    {"call", 0xD9},   {"callv", 0x99},   {"ret", 0x9C},
        {"exit", 0x9D},   {"popz", 0x9E},  {"break", 0xFF},  {"pushenv", 0xBA}, {"popenv", 0xBB},
    };
    auto it = kOpcodes.find(m);
    if (it == kOpcodes.end()) abort(); // a fault of the caller
    return it->second;
}

inline uint32_t Word(std::string_view mnemonic, uint32_t t1 = 0, uint32_t t2 = 0, int32_t low16 = 0) {
    return uint32_t{Opcode(mnemonic)} << 24 | (t2 & 0xF) << 20 | (t1 & 0xF) << 16 |
           (static_cast<uint32_t>(low16) & 0xFFFF);
}

// Variable-reference flag bits.
constexpr uint32_t kRefNoIndex = 0x80000000u, kRefScopeInWord = 0x20000000u, kRefWrite = 0x10000000u;

class Asm {
public:
    uint32_t Here() const { return static_cast<uint32_t>(code_.size()); }

    // One instruction word, and its operand.
    Asm& Op(std::string_view mnemonic, uint32_t t1 = 0, uint32_t t2 = 0, int32_t low16 = 0) {
        return Put32(Word(mnemonic, t1, t2, low16));
    }
    Asm& Op32(std::string_view mnemonic, uint32_t t1, uint32_t t2, int32_t low16, uint32_t operand) {
        return Put32(Word(mnemonic, t1, t2, low16)).Put32(operand);
    }
    Asm& Put32(uint32_t v) {
        for (int i = 0; i < 4; ++i) code_.push_back(static_cast<uint8_t>(v >> (8 * i)));
        return *this;
    }
    Asm& Put64(uint64_t v) {
        Put32(static_cast<uint32_t>(v));
        return Put32(static_cast<uint32_t>(v >> 32));
    }

    // Constants.
    Asm& PushI(int16_t v) { return Op("push.i", E, 0, v); }
    Asm& PushInt32(int32_t v) { return Op32("push", I, 0, 0, static_cast<uint32_t>(v)); }
    Asm& PushD(double v) {
        uint64_t bits;
        memcpy(&bits, &v, 8);
        Op("push", D);
        return Put64(bits);
    }
    Asm& PushF(float v) {
        uint32_t bits;
        memcpy(&bits, &v, 4);
        return Op32("push", F, 0, 0, bits);
    }
    Asm& PushS(uint32_t stringIndex) { return Op32("push", S, 0, 0, stringIndex); }
    Asm& PushL(int64_t v) {
        Op("push", L);
        return Put64(static_cast<uint64_t>(v));
    }
    Asm& PushB(bool v) { return Op32("push", B, 0, 0, v ? 1u : 0u); }
    // A 16-byte number value from a small integer.
    Asm& PushNumber(int16_t v) { return PushI(v).Conv(I, V); }
    // The code offset of a label as an int32 turned into a number value (try targets).
    Asm& PushOffsetOf(const std::string& label) {
        Op("push", I);
        fixups_.push_back({Here(), label, Fixup::Absolute, 0});
        Put32(0);
        return Conv(I, V);
    }
    Asm& Conv(uint32_t from, uint32_t to) { return Op("conv", from, to); }

    // Variables by name (threaded through VARI) or by id.
    Asm& PushVar(int32_t scope, const std::string& name, uint32_t extraFlags = 0) {
        Use(name, scope);
        return Op32("push", V, 0, scope, kRefNoIndex | kRefScopeInWord | extraFlags);
    }
    Asm& PopVar(int32_t scope, const std::string& name, uint32_t valueType = V) {
        Use(name, scope);
        return Op32("pop", V, valueType, scope, kRefNoIndex | kRefScopeInWord);
    }
    Asm& PushVarId(int32_t scope, int32_t id) {
        return Op32("push", V, 0, scope, kRefNoIndex | kRefScopeInWord | static_cast<uint32_t>(id));
    }
    Asm& PopVarId(int32_t scope, int32_t id) {
        return Op32("pop", V, V, scope, kRefNoIndex | kRefScopeInWord | static_cast<uint32_t>(id));
    }
    Asm& PushLocal(const std::string& name) {
        Use(name, kLocal);
        return Op32("push.l", V, 0, kLocal, kRefNoIndex | kRefScopeInWord);
    }
    Asm& PopLocal(const std::string& name) { return PopVar(kLocal, name); }
    Asm& PushGlobal(const std::string& name) {
        Use(name, kGlobal);
        return Op32("push.g", V, 0, kGlobal, kRefNoIndex | kRefScopeInWord);
    }
    Asm& PushBuiltinId(int32_t id) {
        return Op32("push.b", V, 0, kBuiltin, kRefNoIndex | kRefScopeInWord | static_cast<uint32_t>(id));
    }

    // Calls: a function by name (threaded through FUNC), or by number.
    Asm& Call(const std::string& function, int16_t argc) {
        functions_.push_back({function, Here()});
        return Op32("call", I, 0, argc, 0);
    }
    Asm& CallNumber(int32_t number, int16_t argc) {
        return Op32("call", I, 0, argc, static_cast<uint32_t>(number));
    }
    Asm& CallV(int16_t argc) { return Op("callv", V, 0, argc); }
    Asm& Ret(uint32_t type = V) { return Op("ret", type); }
    Asm& Exit() { return Op("exit"); }
    Asm& Popz(uint32_t type = V) { return Op("popz", type); }
    Asm& Dup(uint32_t type, int32_t low16) { return Op("dup", type, 0, low16); }

    // Branches to labels (resolved by Finish).
    Asm& Label(const std::string& name) {
        labels_[name] = Here();
        return *this;
    }
    Asm& Branch(std::string_view mnemonic, const std::string& label) {
        return BranchWord(uint32_t{Opcode(mnemonic)} << 24, label);
    }
    // A branch word with more bits of its own (pushenv's bit 23), its offset from the label.
    Asm& BranchWord(uint32_t word, const std::string& label) {
        fixups_.push_back({Here(), label, Fixup::Branch, Here()});
        return Put32(word);
    }

    // With blocks: pushenv branches to its popenv, popenv back to the body's first instruction.
    // The struct form (bit 23) takes a struct value; the exit form of popenv leaves early.
    Asm& PushEnv(const std::string& popenvLabel, bool structForm = false) {
        return BranchWord(uint32_t{Opcode("pushenv")} << 24 | (structForm ? 0x800000u : 0u), popenvLabel);
    }
    Asm& PopEnv(const std::string& bodyLabel) { return Branch("popenv", bodyLabel); }
    Asm& PopEnvExit() { return Put32(uint32_t{Opcode("popenv")} << 24 | 0xF00000u); }
    // A break subtype without operand (chkindex -1 ... isnullish -10): the break opcode carries
    // bit 30, so its first type must be one without an operand.
    Asm& Break(int16_t subtype) { return Op("break", E, 0, subtype); }

    // The block with every label resolved.
    std::vector<uint8_t> Finish() const {
        std::vector<uint8_t> code = code_;
        for (const Fixup& f : fixups_) {
            auto it = labels_.find(f.label);
            if (it == labels_.end()) abort(); // a fault of the caller
            uint32_t word;
            memcpy(&word, &code[f.at], 4);
            if (f.kind == Fixup::Branch) {
                const int32_t offset =
                    (static_cast<int32_t>(it->second) - static_cast<int32_t>(f.instruction)) / 4;
                word |= static_cast<uint32_t>(offset) & 0x7FFFFF;
            } else {
                word = it->second;
            }
            memcpy(&code[f.at], &word, 4);
        }
        return code;
    }

    // Appends the code as a row of the writer's code table (argument word: count | flags << 13),
    // with the uses of its variables and functions -> the row's code index.
    int32_t AddTo(datafile::DataFileWriter& w, const std::string& row, uint16_t locals = 0,
                  uint16_t argWord = 0) const {
        datafile::Bytecode b;
        b.code = Finish();
        b.locals = locals;
        b.argWord = argWord;
        const int32_t index = w.AddCode(row, b);
        for (const VariableUse& u : variables_) VariableNamed(w, u.name, u.kind).uses.push_back({row, u.at});
        for (const FunctionUse& u : functions_) FunctionNamed(w, u.name).uses.push_back({row, u.at});
        return index;
    }

private:
    struct VariableUse {
        std::string name;
        int32_t kind;
        uint32_t at;
    };
    struct FunctionUse {
        std::string name;
        uint32_t at;
    };
    struct Fixup {
        uint32_t at;
        std::string label;
        enum Kind { Branch, Absolute } kind;
        uint32_t instruction;
    };

    void Use(const std::string& name, int32_t scope) {
        const int32_t kind = scope == kLocal ? -7 : scope == kGlobal ? -5 : -1;
        variables_.push_back({name, kind, Here()});
    }
    static datafile::VariableDef& VariableNamed(datafile::DataFileWriter& w, const std::string& name,
                                                int32_t kind) {
        for (datafile::VariableDef& v : w.Data().variables)
            if (v.name == name) return v;
        return w.AddVariable(name, kind);
    }
    static datafile::FunctionDef& FunctionNamed(datafile::DataFileWriter& w, const std::string& name) {
        for (datafile::FunctionDef& f : w.Data().functions)
            if (f.name == name) return f;
        return w.AddFunction(name);
    }

    std::vector<uint8_t> code_;
    std::vector<VariableUse> variables_;
    std::vector<FunctionUse> functions_;
    std::map<std::string, uint32_t> labels_;
    std::vector<Fixup> fixups_;
};

} // namespace datafile::bc
