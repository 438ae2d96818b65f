// The in-memory file behind the file built-ins and the runner's own file writes: opening reads
// the whole file into a byte buffer (grow kind, alignment 1), reads and writes work on that buffer
// at its position, and closing writes the whole buffer back when the file was opened for writing.
// Nothing reaches the disk before the close, and the close writes through WriteSaveFile (a
// temporary file renamed over the old one), so an abandoned or failed write leaves the previous
// file whole.
//
// LEAST(io): opening, byte writes, closing and abandoning only; the reads, text writes, seeks and
// the slots of the file built-ins come with those built-ins.
#pragma once

#include <cstdint>

class IBuffer;

class LoadSaveFile {
public:
    // A resolved path and mode letters, looked for anywhere in the mode: "t" text, "r" read,
    // "w" write, "a" append, "+" update. With "r" or "a" the file is read whole (for reading, else
    // from the save area); with "w", "a" or "+" the file is written back at its close (a missing
    // file starts empty; "a" starts at the end). -> null only for a read-only mode on a missing file.
    static LoadSaveFile* Open(const char* path, const char* mode);
    // Writes elementSize x count bytes at the position (the buffer grows) -> the bytes written.
    static int32_t WriteBytes(LoadSaveFile* file, const void* data, int32_t elementSize, int32_t count);
    // Writes the file back when it was opened for writing, then frees it -> whether the bytes were
    // written (false when nothing was written).
    static bool Close(LoadSaveFile* file);
    // Frees the file without writing anything back: the file on disk stays as it was.
    static void Abandon(LoadSaveFile* file);

    IBuffer* buffer = nullptr; // the whole file; its position is the file position
    bool isText = false;
    char* writePath = nullptr; // the resolved path written back at the close; null when read-only
    bool writable = false;

private:
    LoadSaveFile() = default;
    ~LoadSaveFile();
};
