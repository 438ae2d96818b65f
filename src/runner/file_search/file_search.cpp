#include "runner/file_search/file_search.h"

#include "io/file_find.h"
#include "io/file_read.h"
#include "platform/file_find.h"

namespace {

constexpr int32_t kPathSize = 1024;

struct CollectContext {
    FileSearchList* list;
    uint32_t mask;
};

void Visit(void* context, const char* name, uint32_t attributes) {
    const auto* c = static_cast<const CollectContext*>(context);
    const uint32_t a = attributes & FILE_ATTR_ALL;
    const uint32_t m = c->mask;
    bool taken;
    if (a & FILE_ATTR_DIRECTORY) {
        taken = (m & FILE_ATTR_DIRECTORY) != 0;
    } else {
        taken = (m & ~FILE_ATTR_DIRECTORY) == 0 || (m & a) != 0;
    }
    // Names are UTF-8 already here: no conversion buffer is needed.
    if (taken) FileSearch_AddName(c->list, name);
}

} // namespace

void FileSearch_Collect(FileSearchList* list, const char* savePattern, const char* readPattern, double mask) {
    // The mask as an integer (a value outside 32 bits, or not a number, selects by no bit).
    const int32_t m = mask >= -2147483648.0 && mask <= 2147483647.0 ? static_cast<int32_t>(mask) : 0;
    CollectContext context{list, static_cast<uint32_t>(m)};
    platform::FindFiles(savePattern, Visit, &context);
    platform::FindFiles(readPattern, Visit, &context);
}

uint32_t FileAttributes_Get(const char* name) {
    char path[kPathSize];
    uint32_t attributes = 0;
    if (ResolveSavePath(path, kPathSize, name) >= 0 && platform::GetFileAttributes(path, &attributes))
        return attributes & FILE_ATTR_ALL;
    if (ResolveReadPath(path, kPathSize, name) >= 0 && platform::GetFileAttributes(path, &attributes))
        return attributes & FILE_ATTR_ALL;
    return 0;
}

void FileSearch_RegisterHooks() {
    FileFind_SetHooks(FileSearch_Collect, FileAttributes_Get);
}
