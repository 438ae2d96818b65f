// The debug-information side file "<data file without extension>.brdebug": a FORM container like
// the data file, read whole and kept for the code entries and the debugger.
//   DBGI: u32 c, c u32 debug-record numbers by code index, u32 d, d u32 offsets of the records
//         (from the side file's start); a record is {u32 offset of its source text, u32 n, then n
//         line-table entries {u32 code position, u32 line index}} (n 0: no line table)
//   SCPT: u32 count, then the script debug records
//   INST: u32 count, then the instance debug records {u32 instance id, u32 offset of the name of
//         its creation code}
#pragma once

#include <cstdint>

// Reads the side file of a data file when it exists (taking ownership of nothing; the block is
// kept until the next load). A damaged side file is reported and ignored.
void DebugInfo_Load(const char* dataFilePath);
// Drops the side file.
void DebugInfo_Free();
bool DebugInfo_Present();

// The debug record of a code entry, or null when the index is outside either table or the record
// lies outside the side file.
const uint8_t* DebugInfo_ForCode(int32_t codeIndex);
// The source text of a code entry's debug record, or null.
const char* DebugInfo_SourceText(int32_t codeIndex);
// The line table of a code entry as a buffer of its entries (runtime/bytecode/source_lines.h), or
// null when its record has none. The side file keeps the buffer until it is dropped.
class VMBuffer;
VMBuffer* DebugInfo_LineTable(int32_t codeIndex);
// The creation-code name the INST records give an instance, or null.
const char* DebugInfo_InstanceCodeName(int32_t instanceId);
// The whole side file as read (null when none was).
const uint8_t* DebugInfo_Image(uint64_t* size);
