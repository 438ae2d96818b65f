#include "io/file_find.h"

#include <cstring>
#include <string_view>
#include <unordered_set>

#include "base/memory_manager.h"
#include "io/file_read.h"
#include "runtime/arguments.h"
#include "runtime/functions/function_registry.h"
#include "runtime/value.h"

// Views into the list's own copies, which stay where they are until the list is cleared.
struct FileSearchNameIndex {
    std::unordered_set<std::string_view> names;
};

namespace {

constexpr int32_t kPathSize = 1024;

FileSearchCollectHook g_Collect = nullptr;
FileAttributesHook g_Attributes = nullptr;
FileSearchList g_Search;
bool g_SearchActive = false;

void ReturnNext(RValue& result) {
    if (!g_SearchActive || g_Search.position >= g_Search.count) {
        RValue_SetString(&result, "");
        return;
    }
    RValue_SetString(&result, g_Search.names[g_Search.position++]);
}

// file_find_first(mask, attributes)
void F_FileFindFirst(RValue& result, BRObjectBase*, BRObjectBase*, int32_t, RValue* args) {
    FileFind_Close();
    const char* mask = Arg_GetString(args, 0);
    const double attributes = Arg_GetReal(args, 1);
    char savePattern[kPathSize];
    char readPattern[kPathSize];
    if (ResolveSavePath(savePattern, kPathSize, mask) < 0) savePattern[0] = '\0';
    if (ResolveReadPath(readPattern, kPathSize, mask) < 0) readPattern[0] = '\0';
    if (g_Collect) g_Collect(&g_Search, savePattern, readPattern, attributes);
    g_SearchActive = g_Search.count > 0;
    ReturnNext(result);
}

void F_FileFindNext(RValue& result, BRObjectBase*, BRObjectBase*, int32_t, RValue*) {
    ReturnNext(result);
}

void F_FileFindClose(RValue&, BRObjectBase*, BRObjectBase*, int32_t, RValue*) {
    FileFind_Close();
}

// file_attributes(name, mask) -> the mask ANDed with the file's attributes.
void F_FileAttributes(RValue& result, BRObjectBase*, BRObjectBase*, int32_t, RValue* args) {
    const char* name = Arg_GetString(args, 0);
    const int32_t mask = Arg_GetInt32(args, 1);
    const uint32_t attributes = g_Attributes ? g_Attributes(name) : 0;
    RValue_AssignReal(&result, static_cast<double>(static_cast<uint32_t>(mask) & attributes));
}

} // namespace

void FileSearch_AddName(FileSearchList* list, const char* name) {
    if (!name || strcmp(name, ".") == 0 || strcmp(name, "..") == 0) return;
    if (!list->index) list->index = new FileSearchNameIndex;
    if (list->index->names.count(std::string_view(name))) return;
    if (list->count == list->capacity) {
        const int32_t capacity = list->capacity ? list->capacity * 2 : 16;
        auto** names = static_cast<char**>(MemMgr_Alloc(sizeof(char*) * static_cast<uint64_t>(capacity)));
        if (list->count) memcpy(names, list->names, sizeof(char*) * static_cast<size_t>(list->count));
        MemMgr_Free(list->names);
        list->names = names;
        list->capacity = capacity;
    }
    const size_t length = strlen(name);
    auto* copy = static_cast<char*>(MemMgr_AllocNoClear(length + 1));
    memcpy(copy, name, length + 1);
    list->names[list->count++] = copy;
    list->index->names.insert(std::string_view(copy, length));
}

void FileSearch_Clear(FileSearchList* list) {
    for (int32_t i = 0; i < list->count; ++i) MemMgr_Free(list->names[i]);
    MemMgr_Free(list->names);
    delete list->index;
    *list = FileSearchList{};
}

void FileFind_SetHooks(FileSearchCollectHook collect, FileAttributesHook attributes) {
    g_Collect = collect;
    g_Attributes = attributes;
}

const FileSearchList& FileFind_CurrentList() {
    return g_Search;
}

void FileFind_Close() {
    FileSearch_Clear(&g_Search);
    g_SearchActive = false;
}

void FileFindFunctions_Register() {
    Function_Add("file_attributes", F_FileAttributes, 2, true);
    Function_Add("file_find_first", F_FileFindFirst, 2, true);
    Function_Add("file_find_next", F_FileFindNext, 0, true);
    Function_Add("file_find_close", F_FileFindClose, 0, true);
}
