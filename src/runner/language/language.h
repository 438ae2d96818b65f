// The language tables of the data file's LANG chunk: entry names and, per language, a name, a
// region and one text per entry. Kept for the run; the tables point at the texts of the loaded
// file. Main thread only.
//
// LANG chunk data (offsets from the chunk data; texts are file offsets, 0: none):
//   0 u32 not read   4 u32 L languages   8 u32 E entries   12 + 4e name of entry e
//   12 + 4E + 4(E + 2)l name of language l   16 + 4E + 4(E + 2)l its region
//   20 + 4E + 4(E + 2)l + 4e language l's text for entry e
#pragma once

#include <cstdint>
#include <vector>

struct DataChunk;

struct LanguageRecord {
    const char* name;
    const char* region;
    std::vector<const char*> texts; // one per entry
};

// The LANG loader: the tables (none, and current language -1, when L or E is 0 or less) -> false
// (DataFile_Error) when an offset or a text lies outside the file.
bool Language_LoadChunk(const DataChunk& chunk);
// Empty tables, current language -1 (a new data file, shut-down).
void Language_Free();

int32_t Language_Current(); // -1 before loading and without tables; 0 once tables were loaded
int32_t Language_Count();
int32_t Language_EntryCount();
const char* Language_EntryName(int32_t entry);     // null outside the table
const LanguageRecord* Language_Get(int32_t index); // null outside the table
