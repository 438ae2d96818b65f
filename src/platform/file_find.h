// Directory search and file attributes, shaped after FindFirstFile / GetFileAttributes.
//
// Patterns are paths whose last parts may hold '*' and '?' (glob(3), no escapes, no sorting of
// dot files apart: a leading '.' matches '*'); a final "*.*" matches every name, as on Windows.
// Attributes are the Windows bits, mapped from the file's mode: read-only when the owner may not
// write it, hidden when its name starts with '.', system never, directory, and archive for a
// regular file.
#pragma once

#include <cstdint>

namespace platform {

constexpr uint32_t FILE_ATTRIBUTE_READONLY = 0x1;
constexpr uint32_t FILE_ATTRIBUTE_HIDDEN = 0x2;
constexpr uint32_t FILE_ATTRIBUTE_SYSTEM = 0x4;
constexpr uint32_t FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr uint32_t FILE_ATTRIBUTE_ARCHIVE = 0x20;

// Calls visit with each matching entry's name (without its folder) and attributes, in name order.
// Nothing for an empty pattern or no match.
using FindFilesVisitor = void (*)(void* context, const char* name, uint32_t attributes);
void FindFiles(const char* pattern, FindFilesVisitor visit, void* context);

// The attributes of a path -> false when it does not exist.
bool GetFileAttributes(const char* path, uint32_t* attributes);

} // namespace platform
