// The file sandbox's allow lists: paths outside the game's folders that file names may still
// resolve to. Extensions and the file dialogs add entries; the name resolution of file_read.h
// consults them for absolute names.
//
// A list is singly linked, new entries at the front, never shortened during the run; lists are
// extended on the main thread and read without a lock from any thread (an entry is complete
// before it is linked).
#pragma once

struct AllowListEntry {
    AllowListEntry* next;
    char* path;  // own copy (memory manager)
    bool prefix; // a folder: every path that starts with it matches
};

struct AllowList {
    AllowListEntry* head = nullptr;
};

extern AllowList ReadAllowList;
extern AllowList WriteAllowList;

// Puts a new entry at the front -> the stored copy of the path.
const char* AllowList_Add(AllowList& list, const char* path, bool prefix);
// Whether any entry matches: a prefix entry when the path starts with it (case-sensitive), an
// exact entry when the whole path equals it ignoring letter case.
bool PathMatchesAllowList(const AllowList& list, const char* path);
// The same over the prefix entries only.
bool AllowList_MatchPrefix(const AllowList& list, const char* path);
// Frees every entry (a list of the caller's own; the two lists of the run are never shortened).
void AllowList_Free(AllowList& list);
