// Resolving the file names that scripts give, and reading whole files.
//
// Reads look in the working directory, the program's directory, then the save area; writes go
// to the save area. A name is refused when it is empty, climbs with a ".." component, or is an
// absolute path outside those three folders. '\' separators are read as '/'.
#pragma once

#include <cstdint>

// The save area's folder (no save area while empty, the start state).
void SaveArea_SetRoot(const char* path);
const char* SaveArea_Root();

// The resolved path in out -> its length, or -1 when the name is refused (or out is too small).
// Reading answers the first folder where the file exists (the save area's path when none has it).
int32_t ResolveReadPath(char* out, int32_t size, const char* name);
int32_t ResolveSavePath(char* out, int32_t size, const char* name);

bool SaveFileExists(const char* name);
bool BundleFileExists(const char* name);

// The whole file as a new memory-manager block with a zero byte after the data (so text can be
// read in place), its length in *size; null when the file is missing, refused or unreadable.
uint8_t* ReadSaveFile(const char* name, int32_t* size);
uint8_t* ReadBundleFile(const char* name, int32_t* size);

// Completion of a background read: the block (the callback's from then on; null when the file is
// missing, refused or unreadable) and its size.
using FileReadCallback = void (*)(uint8_t* block, int32_t size, void* user);
// Reads a whole file as ReadBundleFile does, as a job of the job manager, and calls back from that
// job (on a worker thread once the pool exists). The name is resolved now. False, reading nothing,
// when the name or callback is null or the job is not queued.
bool ReadBundleFileAsync(const char* name, FileReadCallback callback, void* user);
