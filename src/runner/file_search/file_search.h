// The host's directory search and attribute query behind the file built-ins (io/file_find.h).
#pragma once

#include <cstdint>

struct FileSearchList;

// File attribute bits as the file built-ins use them.
constexpr uint32_t FILE_ATTR_READONLY = 0x1;
constexpr uint32_t FILE_ATTR_HIDDEN = 0x2;
constexpr uint32_t FILE_ATTR_SYSTEM = 0x4;
constexpr uint32_t FILE_ATTR_DIRECTORY = 0x10;
constexpr uint32_t FILE_ATTR_ARCHIVE = 0x20;
constexpr uint32_t FILE_ATTR_ALL = 0x37;

// Adds the names matching the save-area pattern, then the read pattern (an empty pattern adds
// nothing), without folders. With a = the entry's attributes AND 0x37 and m = the mask as an
// integer: a folder is taken when m has 0x10; any other entry when m is 0 or exactly 0x10, or has a
// bit in common with a. "." and ".." and names already listed are left out.
void FileSearch_Collect(FileSearchList* list, const char* savePattern, const char* readPattern, double mask);
// The name's attributes AND 0x37, resolved for writing first, then for reading; 0 when it exists
// in neither place.
uint32_t FileAttributes_Get(const char* name);
// Hands both to the file built-ins (Runner_RegisterHooks).
void FileSearch_RegisterHooks();
