// Writing whole files into the save area.
#pragma once

#include <cstdint>

// Writes a block to a save-area file (the name resolved as ResolveSavePath does), creating its
// folders. The bytes go to a temporary file beside the target, which is renamed over the target
// only once it is complete, so a failed write leaves any previous file as it was. -> false, with
// the reason in *why when given, when the name is refused or the write fails.
bool WriteSaveFile(const char* name, const void* block, int64_t size, const char** why = nullptr);
