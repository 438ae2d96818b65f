#include "io/load_save_file.h"

#include <cstring>

#include "base/memory_manager.h"
#include "io/buffer.h"
#include "io/file_read.h"
#include "io/file_write.h"

namespace {

bool Has(const char* mode, char letter) {
    return mode && strchr(mode, letter) != nullptr;
}

} // namespace

LoadSaveFile::~LoadSaveFile() {
    delete buffer;
    delete[] writePath;
}

LoadSaveFile* LoadSaveFile::Open(const char* path, const char* mode) {
    if (!path) return nullptr;
    const bool text = Has(mode, 't');
    LoadSaveFile* file = nullptr;
    if (Has(mode, 'r') || Has(mode, 'a')) {
        int32_t size = 0;
        uint8_t* block = ReadBundleFile(path, &size);
        if (!block) block = ReadSaveFile(path, &size);
        if (block) {
            file = new LoadSaveFile();
            file->buffer = new Buffer_Standard(size, BUFFER_GROW, 1);
            if (size > 0) memcpy(file->buffer->data, block, static_cast<size_t>(size));
            file->buffer->usedSize = file->buffer->size;
            MemMgr_Free(block);
            // A text file skips its UTF-8 byte-order mark.
            if (text && size > 2 && memcmp(file->buffer->data, "\xEF\xBB\xBF", 3) == 0)
                file->buffer->position = 3;
        }
    }
    if (Has(mode, 'w') || Has(mode, 'a') || Has(mode, '+')) {
        if (file && Has(mode, 'a')) file->buffer->position = file->buffer->usedSize;
        if (!file) {
            file = new LoadSaveFile();
            file->buffer = new Buffer_Standard(0, BUFFER_GROW, 1);
        }
        const size_t length = strlen(path);
        file->writePath = new char[length + 1];
        memcpy(file->writePath, path, length + 1);
        file->writable = true;
    }
    if (file) file->isText = text;
    return file;
}

int32_t LoadSaveFile::WriteBytes(LoadSaveFile* file, const void* data, int32_t elementSize, int32_t count) {
    if (!file || elementSize <= 0 || count <= 0) return 0;
    IBuffer* b = file->buffer;
    // Grown by doubling: a file written in many small blocks is not copied once per block.
    const uint64_t end = static_cast<uint64_t>(b->position) + static_cast<uint64_t>(elementSize) * count;
    if (end > b->size && end <= BUFFER_MAX_SIZE) {
        uint64_t size = b->size < 4096 ? 4096 : static_cast<uint64_t>(b->size) * 2;
        if (size < end) size = end;
        if (size > BUFFER_MAX_SIZE) size = BUFFER_MAX_SIZE;
        b->Resize(static_cast<int>(size));
    }
    return b->WriteBytes(data, elementSize, count);
}

bool LoadSaveFile::Close(LoadSaveFile* file) {
    if (!file) return false;
    bool written = false;
    if (file->writable && file->writePath)
        written = WriteSaveFile(file->writePath, file->buffer->data, file->buffer->usedSize);
    delete file;
    return written;
}

void LoadSaveFile::Abandon(LoadSaveFile* file) {
    delete file;
}
