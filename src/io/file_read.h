// Resolving the file names that scripts give, and reading whole files.
//
// Reads look in the working directory, the program's directory, then the save area; writes go
// to the save area. A name is refused when it is empty, climbs with a ".." component, or is an
// absolute path outside those three folders (the save area alone for writing) that is not on the
// allow list of its direction (allow_list.h). '\' separators are read as '/'.
#pragma once

#include <cstdint>

// The save area's folder (no save area while empty, the start state).
void SaveArea_SetRoot(const char* path);
const char* SaveArea_Root();

// The resolved path in out -> its length, or -1 when the name is refused (or out is too small).
// Reading answers the first folder where the file exists (the save area's path when none has it;
// a search pattern, holding '*' or '?', the working directory's).
int32_t ResolveReadPath(char* out, int32_t size, const char* name);
int32_t ResolveSavePath(char* out, int32_t size, const char* name);

bool SaveFileExists(const char* name);
bool BundleFileExists(const char* name);

// The whole file as a new memory-manager block with a zero byte after the data (so text can be
// read in place), its length in *size; null when the file is missing, refused or unreadable.
uint8_t* ReadSaveFile(const char* name, int32_t* size);
uint8_t* ReadBundleFile(const char* name, int32_t* size);
