// Source lines of byte code that runs with debug information: the line table of a code entry maps
// code positions to line indices of its source text, and the source-line map of a text gives each
// line its number and file name ("#line <name> <number>" renumbers the lines after it).
//
// A line-table buffer (CCode::m_lineTable) holds entries of two words {code position, line index},
// ascending by position; its length is the word count times 4. Line indices count from 0.
#pragma once

#include <cstdint>
#include <string>

class VMBuffer;

struct DebugLineEntry {
    uint32_t position; // byte offset in the code
    uint32_t lineIndex;
};

// The last entry of the line table whose position is not after the given one; null without a line
// table or before its first entry.
const DebugLineEntry* DebugInfo_FindEntry(const VMBuffer* lineTable, int32_t position);

// One line of a source text.
struct SourceLine {
    int32_t number;     // 1 for the first line, renumbered after "#line "
    int32_t textOffset; // where the line starts in the text
    int32_t textLength; // without its line break
    int32_t nameOffset; // the "#line " name in force, -1 for none
    int32_t nameLength;
};
struct SourceLineTable {
    const char* text;
    int32_t count;
    SourceLine* lines; // one per line, by line index
};

// The map of a source text, built on first use and kept by the text's address; null for a null
// text.
const SourceLineTable* SourceLines_Build(const char* text);
// The mapped number of the entry's line, and its file name when asked ("" without one); -1 when
// there is no entry, no text or the line lies outside the text.
int32_t SourceLines_LineOf(const DebugLineEntry* entry, const char* text, std::string* name);
// The text of the entry's line (up to its line break, cut to 1023 bytes, in a buffer the next call
// overwrites), or "<unknown source line>".
const char* SourceLines_Text(const DebugLineEntry* entry, const char* text);
// Forgets every map (the texts they were made of are going away).
void SourceLines_Forget();
