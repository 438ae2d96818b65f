// The debugger's packets: ProcessDebugPacket answers one packet by its command, Debug_ReadCommand
// writes the reply data of one data command, and the watch expressions and breakpoint conditions
// are evaluated on the byte-code machine.
//
// Request packet: u32 0xBE11C0DE, u32 44, u32 (not used), u32 command, the payload from byte 16.
// Reply: u32 0xBE11C0DE, u32 total length, u32 command (not in the reply to 21), the reply data.
// Everything a request holds is read inside the packet (runner/debugger/debug_request.h): a packet
// that is cut short or inconsistent is printed on the error console and ignored whole.
#pragma once

#include <cstdint>
#include <string>

class DebugRequest;
class DebugSocket;
class DebugWriter;
class IBuffer;
struct RValue;

void ProcessDebugPacket(DebugSocket* socket, const uint8_t* packet, uint32_t length);

// Writes the reply data of a data command (1, 7, 8, 10, 11, 12, 13, 15, 16, 17, 18, 22) from its
// request -> false when the request was short or inconsistent (the reply is then not sent). Any
// other command prints "Debug_ReadCommand: unknown command %d\n" and writes nothing.
bool Debug_ReadCommand(int32_t command, IBuffer* reply, DebugRequest& request);

// The debug side file to the debugger (the reply to command 21).
void Debug_SendBRDebug(DebugSocket* socket);

// Watches (command 10): u32 count, then per watch {u32 id, string text, expression} -> the reply
// {u32 count, per watch: u32 id and its value}; false for a short request.
bool Debug_WriteWatches(DebugWriter& w, DebugRequest& request);
// Reads a watch request without evaluating anything -> false for a short request.
bool Debug_SkimWatches(DebugRequest& request);
// One compiled expression {u32 L, L bytes, variable fix-ups, function fix-ups, strings, string
// pushes} read and evaluated -> false (the value is "Unable to evaluate") when a name does not
// resolve, a fix-up lies outside the code, the request is short or the expression failed.
bool Debug_EvaluateCompiled(DebugRequest& request, RValue* result);
