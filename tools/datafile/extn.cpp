// EXTN: extension packages. Offsets are file offsets; texts are references (0: none).
//   0 u32 package count P   4 + 4i: offset of package i, 0 for an empty slot
// Package: 0 owner name   4 name   8 version   12 fourth text   16 offset of the file list
//   20 offset of the option list; a list is {u32 count, that many record offsets}.
// File: 0 file name   4 finalisation name   8 initialisation name   12 i32 kind   16 u32 function
//   count N   20 + 4k: offset of function k
// Function: 0 name   4 i32 id   8 i32 call kind   12 i32 return type   16 external name
//   20 i32 argument count   24 + 4t: argument type t (every type given is written)
// Option: 0 name   4 value (its text in base64)   8 i32 type
// Records follow the table that points at them.
#include "chunks.h"

namespace datafile {

namespace {

std::string Base64(const std::string& text) {
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    for (; i + 2 < text.size(); i += 3) {
        const uint32_t v = static_cast<uint8_t>(text[i]) << 16 | static_cast<uint8_t>(text[i + 1]) << 8 |
                           static_cast<uint8_t>(text[i + 2]);
        for (int shift = 18; shift >= 0; shift -= 6) out += kAlphabet[(v >> shift) & 63];
    }
    if (i < text.size()) {
        uint32_t v = static_cast<uint8_t>(text[i]) << 16;
        if (i + 1 < text.size()) v |= static_cast<uint8_t>(text[i + 1]) << 8;
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += i + 1 < text.size() ? kAlphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

// A table of record offsets: the count, then words patched as the records are written.
uint32_t Table(ByteWriter& out, size_t count) {
    out.U32(static_cast<uint32_t>(count));
    const uint32_t table = out.Pos();
    out.Zeros(4 * count);
    return table;
}

void WriteFunction(BuildContext& ctx, const ExtensionFunctionDef& f) {
    ByteWriter& out = ctx.out;
    ctx.Str(f.name);
    out.I32(f.id);
    out.I32(f.callKind);
    out.I32(f.returnType);
    ctx.Str(f.externalName.empty() ? f.name : f.externalName);
    out.I32(f.argumentCount.value_or(static_cast<int32_t>(f.argumentTypes.size())));
    for (int32_t type : f.argumentTypes) out.I32(type);
}

void WriteFile(BuildContext& ctx, const ExtensionFileDef& file) {
    ByteWriter& out = ctx.out;
    ctx.Str(file.fileName);
    ctx.OptStr(file.finalName);
    ctx.OptStr(file.initName);
    out.I32(file.kind);
    const uint32_t table = Table(out, file.functions.size());
    for (size_t k = 0; k < file.functions.size(); ++k) {
        out.Patch32(table + 4 * static_cast<uint32_t>(k), out.Pos());
        WriteFunction(ctx, file.functions[k]);
    }
}

void WritePackage(BuildContext& ctx, const ExtensionDef& package) {
    ByteWriter& out = ctx.out;
    ctx.OptStr(package.ownerName);
    ctx.Str(package.name);
    ctx.Str(package.version);
    ctx.OptStr(package.fourthText);
    const uint32_t lists = out.Reserve32();
    const uint32_t optionList = out.Reserve32();
    out.Patch32(lists, out.Pos());
    const uint32_t files = Table(out, package.files.size());
    for (size_t j = 0; j < package.files.size(); ++j) {
        out.Patch32(files + 4 * static_cast<uint32_t>(j), out.Pos());
        WriteFile(ctx, package.files[j]);
    }
    out.Patch32(optionList, out.Pos());
    const uint32_t options = Table(out, package.options.size());
    for (size_t o = 0; o < package.options.size(); ++o) {
        out.Patch32(options + 4 * static_cast<uint32_t>(o), out.Pos());
        ctx.Str(package.options[o].name);
        ctx.Str(Base64(package.options[o].value));
        out.I32(package.options[o].type);
    }
}

} // namespace

void WriteExtn(BuildContext& ctx) {
    ByteWriter& out = ctx.out;
    const auto& packages = ctx.game.extensions;
    const uint32_t table = Table(out, packages.size());
    for (size_t i = 0; i < packages.size(); ++i) {
        if (!packages[i]) continue;
        out.Patch32(table + 4 * static_cast<uint32_t>(i), out.Pos());
        WritePackage(ctx, *packages[i]);
    }
}

} // namespace datafile
