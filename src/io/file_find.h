// The file-search built-ins: file_find_first, file_find_next, file_find_close and file_attributes,
// over the directory search and attribute query of the host (runner/file_search/file_search.h).
//
// LEAST(io): of the file built-ins, only these four; the host registers the search and the
// attribute query at start-up (FileFind_SetHooks), and without them a search finds nothing and
// every file has no attributes.
#pragma once

#include <cstdint>

// Names found by a search (without their folders), each a memory-manager copy, and the position of
// the next name to return. Main thread only.
struct FileSearchNameIndex; // the names already listed, for the repeat test
struct FileSearchList {
    char** names = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;
    int32_t position = 0;
    FileSearchNameIndex* index = nullptr;
};

// Appends a copy of the name unless it is "." or "..", or the list already holds exactly that
// text, so a name found both in the save area and among the game's files is listed once.
void FileSearch_AddName(FileSearchList* list, const char* name);
// Frees every name; the list becomes empty.
void FileSearch_Clear(FileSearchList* list);

// The host's search: adds the names matching the save-area pattern, then the read pattern (either
// may be empty), as the attribute mask selects them.
using FileSearchCollectHook = void (*)(FileSearchList* list, const char* savePattern, const char* readPattern,
                                       double mask);
// The host's attribute query: the name's attribute bits, 0 when it does not exist.
using FileAttributesHook = uint32_t (*)(const char* name);
void FileFind_SetHooks(FileSearchCollectHook collect, FileAttributesHook attributes);

// The list of the search in progress (tests read it).
const FileSearchList& FileFind_CurrentList();
// Ends any search (shut-down).
void FileFind_Close();

// Registers the four built-ins (the "File.." group).
void FileFindFunctions_Register();
