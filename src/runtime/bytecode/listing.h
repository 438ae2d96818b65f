// The byte-code listing: one line per instruction, as the machine's trace and the debugger print it.
//
//   [00000008] 84ff0005 : 050084ff              push.i.e  5
//   position   word       the instruction's bytes   mnemonic and type suffixes, operand
//
// Bytes run to column 36, the mnemonic with its suffixes to column 46; operands by type (numbers,
// "true"/"false", "$name$" for variables, quoted strings, built-in names for calls), branch targets
// as "0x%08x".
#pragma once

#include <cstdint>
#include <string>

class tagIConsole;
class VMBuffer;

// The line of the instruction at a byte position of the code (with its "\n") -> the position of
// the next instruction; `length` is the code's size in bytes. An instruction whose operand runs past
// the end lists the bytes there are and ends the listing (the result is the length).
int32_t Bytecode_FormatInstruction(const uint8_t* code, int32_t length, int32_t position, std::string* line);
// Prints the line on the console -> the next position.
int32_t Bytecode_ListInstruction(tagIConsole* console, const VMBuffer* code, int32_t position);
// Prints every instruction of a code buffer.
void Bytecode_List(tagIConsole* console, const VMBuffer* code);
