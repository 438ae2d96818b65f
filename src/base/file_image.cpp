#include "base/file_image.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/memory_manager.h"

bool FileImage_Exists(const char* path) {
    struct stat st;
    return path && stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

uint8_t* FileImage_Read(const char* path, uint64_t* size, const char** reason) {
    const char* unused;
    if (!reason) reason = &unused;
    *size = 0;
    if (!FileImage_Exists(path)) {
        *reason = "no such file";
        return nullptr;
    }
    FILE* file = fopen(path, "rb");
    if (!file) {
        *reason = strerror(errno);
        return nullptr;
    }
    off_t length = -1;
    if (fseeko(file, 0, SEEK_END) == 0) length = ftello(file);
    if (length < 0 || fseeko(file, 0, SEEK_SET) != 0) {
        fclose(file);
        *reason = "its size cannot be read";
        return nullptr;
    }
    const uint64_t bytes = static_cast<uint64_t>(length);
    auto* image = static_cast<uint8_t*>(MemMgr_AllocNoClear(bytes + FILE_IMAGE_PADDING));
    if (!image) {
        fclose(file);
        *reason = "out of memory";
        return nullptr;
    }
    const size_t read = bytes ? fread(image, 1, bytes, file) : 0;
    fclose(file);
    if (read != bytes) {
        MemMgr_Free(image);
        *reason = "it could not be read whole";
        return nullptr;
    }
    memset(image + bytes, 0, FILE_IMAGE_PADDING);
    *size = bytes;
    return image;
}
