// EXTN: the extension packages. Every offset counts from the start of the file; texts are
// references (0: none); a record offset of 0 leaves its slot empty (packages) or default
// (files, functions, options).
//   body:     0 u32 package count P   4 + 4i: offset of package i
//   package:  0 owner name   4 name   8 version   12 fourth text
//             16 offset of the file list {count F, F offsets}   20 offset of the option list {count O, O
//             offsets}
//   file:     0 file name   4 finalisation name   8 initialisation name   12 kind   16 function count N
//             20 + 4k: offset of function k
//   function: 0 name   4 id   8 call kind   12 return type   16 external name   20 argument count A
//             24 + 4t: argument type t (the first 16 are kept)
//   option:   0 name   4 value (base64)   8 type
#include <cinttypes>
#include <climits>

#include "base/data_file.h"
#include "base/memory_manager.h"
#include "runner/datafile/chunk_loaders.h"
#include "runner/extension/extension.h"
#include "runner/extension/extension_package.h"
#include "runtime/functions/function_registry.h"

namespace {

// A list {count, offsets}: the count word and its offsets lie inside the file.
bool ReadList(uint64_t at, const char* what, uint32_t* count) {
    const FileView& v = g_DataFile.view;
    *count = 0;
    if (at == 0) return true; // no list: empty
    if (!v.Has(at, 4)) return DataFile_Error("EXTN %s at %" PRIu64 " lies outside the file", what, at);
    const uint32_t n = v.U32(at);
    if (!v.Has(at + 4, 4ull * n))
        return DataFile_Error("EXTN %s at %" PRIu64 " lists %u records past the end of the file", what, at,
                              n);
    *count = n;
    return true;
}

bool Record(uint64_t at, uint64_t size, const char* what) {
    if (g_DataFile.view.Has(at, size)) return true;
    return DataFile_Error("EXTN %s record at %" PRIu64 " lies outside the file", what, at);
}

bool Text(uint64_t word, const char* what, char*& field) {
    const char* text = nullptr;
    if (!DataFile_ReadText(word, what, &text)) return false;
    Extension_SetText(field, text);
    return true;
}

bool LoadFunction(uint64_t at, CExtensionFunction& f) {
    const FileView& v = g_DataFile.view;
    if (!Record(at, 24, "function")) return false;
    if (!Text(at, "an extension function's name", f.m_name)) return false;
    const int32_t id = v.I32(at + 4);
    // The id indexes the runner's tables and becomes 500000 + id.
    if (id < 0 || id > INT32_MAX - FUNCTION_ID_EXTENSION_BASE)
        return DataFile_Error("extension function \"%s\" has id %d, outside 0 to %d",
                              f.m_name ? f.m_name : "", id, INT32_MAX - FUNCTION_ID_EXTENSION_BASE);
    f.m_id = id;
    f.m_callKind = v.I32(at + 8);
    f.m_returnType = v.I32(at + 12);
    if (!Text(at + 16, "an extension function's external name", f.m_externalName)) return false;
    f.m_argumentCount = v.I32(at + 20);
    const int32_t kept = f.m_argumentCount < 0 ? 0
                         : f.m_argumentCount > CExtensionFunction::kMaxArguments
                             ? CExtensionFunction::kMaxArguments
                             : f.m_argumentCount;
    if (!Record(at + 24, 4ull * kept, "function's argument types")) return false;
    for (int32_t t = 0; t < kept; ++t) f.m_argumentTypes[t] = v.I32(at + 24 + 4ull * t);
    return true;
}

bool LoadFile(uint64_t at, CExtensionFile& file) {
    const FileView& v = g_DataFile.view;
    if (!Record(at, 20, "file")) return false;
    if (!Text(at, "an extension file's name", file.m_fileName) ||
        !Text(at + 4, "an extension file's finalisation name", file.m_finalName) ||
        !Text(at + 8, "an extension file's initialisation name", file.m_initName))
        return false;
    file.m_kind = v.I32(at + 12);
    const uint32_t count = v.U32(at + 16);
    if (!v.Has(at + 20, 4ull * count))
        return DataFile_Error("EXTN file at %" PRIu64 " lists %u functions past the end of the file", at,
                              count);
    file.m_functions.Resize(static_cast<int32_t>(count > INT32_MAX ? INT32_MAX : count));
    for (uint32_t k = 0; k < count; ++k) {
        const uint32_t function = v.U32(at + 20 + 4ull * k);
        if (function != 0 && !LoadFunction(function, *file.m_functions.At(static_cast<int32_t>(k))))
            return false;
    }
    return true;
}

bool LoadOption(uint64_t at, CExtensionOption& option) {
    if (!Record(at, 12, "option")) return false;
    if (!Text(at, "an extension option's name", option.m_name) ||
        !Text(at + 4, "an extension option's value", option.m_value))
        return false;
    option.m_type = g_DataFile.view.I32(at + 8);
    return true;
}

bool LoadPackage(uint64_t at, CExtensionPackage& package) {
    const FileView& v = g_DataFile.view;
    if (!Record(at, 24, "package")) return false;
    if (!Text(at, "an extension package's owner", package.m_ownerName) ||
        !Text(at + 4, "an extension package's name", package.m_name) ||
        !Text(at + 8, "an extension package's version", package.m_version) ||
        !Text(at + 12, "an extension package's fourth text", package.m_fourthText))
        return false;
    uint32_t files, options;
    const uint64_t fileList = v.U32(at + 16);
    const uint64_t optionList = v.U32(at + 20);
    if (!ReadList(fileList, "file list", &files)) return false;
    package.m_files.Resize(static_cast<int32_t>(files));
    for (uint32_t j = 0; j < files; ++j) {
        const uint32_t file = v.U32(fileList + 4 + 4ull * j);
        if (file != 0 && !LoadFile(file, *package.m_files.At(static_cast<int32_t>(j)))) return false;
    }
    if (!ReadList(optionList, "option list", &options)) return false;
    package.m_options.Resize(static_cast<int32_t>(options));
    for (uint32_t o = 0; o < options; ++o) {
        const uint32_t option = v.U32(optionList + 4 + 4ull * o);
        if (option != 0 && !LoadOption(option, *package.m_options.At(static_cast<int32_t>(o)))) return false;
    }
    return true;
}

} // namespace

bool Extension_Load(uint64_t offset, uint32_t size) {
    Extension_Free();
    const FileView& v = g_DataFile.view;
    if (size < 4) return DataFile_Error("EXTN is too short for its package count");
    const uint32_t count = v.U32(offset);
    if (count > (size - 4) / 4)
        return DataFile_Error("EXTN lists %u packages but holds room for %u", count, (size - 4) / 4);
    g_Extensions.packages = static_cast<CExtensionPackage**>(
        MemMgr_Alloc(static_cast<uint64_t>(count) * sizeof(CExtensionPackage*)));
    g_Extensions.packageCount = static_cast<int32_t>(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t at = v.U32(offset + 4 + 4ull * i);
        if (at == 0) continue;
        auto* package = new CExtensionPackage();
        g_Extensions.packages[i] = package;
        if (!LoadPackage(at, *package)) return false;
    }
    return true;
}

bool EXTN_Header(const DataChunk& chunk) {
    if (!Extension_Load(chunk.offset, chunk.size)) return false;
    Extension_BindDLLs();
    return true;
}
