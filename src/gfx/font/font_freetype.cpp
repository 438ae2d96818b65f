// FreeType fonts: the library, font files, glyph metrics and kerning, and the cache page.
#include "gfx/font/font_freetype.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MODULE_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H

#include "base/console.h"
#include "base/memory_manager.h"
#include "gfx/font/font.h"
#include "gfx/font/font_internal.h"
#include "gfx/texture.h"
#include "gfx/texture_pages.h"
#include "io/file_read.h"
#include "runtime/error_report.h"

int32_t g_FontTexturePageSize = 1024;
bool g_FontAntialiasNewFonts = true;

namespace {

FT_Library g_Library = nullptr;
int32_t g_Spread = 8;
std::vector<std::string> g_FolderOverride;

// 26.6 fixed point to whole pixels, rounded up.
int32_t Ceil26(FT_Pos v) {
    return static_cast<int32_t>((v + 63) >> 6);
}

std::vector<std::string> Folders() {
    if (!g_FolderOverride.empty()) return g_FolderOverride;
    std::vector<std::string> folders = {"/usr/share/fonts"};
    if (const char* data = getenv("XDG_DATA_HOME"); data && *data)
        folders.push_back(std::string(data) + "/fonts");
    else if (const char* home = getenv("HOME"); home && *home)
        folders.push_back(std::string(home) + "/.local/share/fonts");
    return folders;
}

// The path of a system font file of exactly that name under the folders, or empty.
std::string FindInFolders(const std::string& name) {
    namespace fs = std::filesystem;
    for (const std::string& folder : Folders()) {
        std::error_code ec;
        if (fs::is_regular_file(fs::path(folder) / name, ec)) return folder + "/" + name;
        fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end;
        for (; !ec && it != end; it.increment(ec)) {
            if (it->path().filename() == name && it->is_regular_file(ec)) return it->path().string();
        }
    }
    return {};
}

// The system font's path for the name, else for the name + ".ttf"; empty when neither exists or
// the name could leave the folders. Paths fit the 2048-byte buffer the names are joined in.
std::string SystemFontPath(const char* name) {
    if (!name || !*name || strchr(name, '/') || strchr(name, '\\') || strstr(name, "..")) return {};
    if (strlen(name) + 4 >= 2048) return {};
    std::string path = FindInFolders(name);
    if (path.empty()) path = FindInFolders(std::string(name) + ".ttf");
    return path.size() < 2048 ? path : std::string();
}

// Copies a whole-file block and frees it.
bool TakeBlock(uint8_t* block, int32_t size, std::vector<uint8_t>* out) {
    if (!block) return false;
    out->assign(block, block + size);
    MemMgr_Free(block);
    return true;
}

// The font file: the save area, the game's folders, then the system fonts.
bool FindFontFile(const char* name, std::vector<uint8_t>* bytes) {
    int32_t size = 0;
    if (SaveFileExists(name)) {
        uint8_t* block = ReadSaveFile(name, &size); // before size is read
        if (TakeBlock(block, size, bytes)) return true;
    }
    if (BundleFileExists(name)) {
        uint8_t* block = ReadBundleFile(name, &size);
        if (TakeBlock(block, size, bytes)) return true;
    }
    return Font_SystemFontExists(name) && Font_LoadSystemFont(name, bytes);
}

uint16_t Be16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] << 8 | p[1]);
}

struct KernPair {
    uint16_t left;
    int16_t value;
};

// The horizontal format-0 pairs of the 'kern' table, by right glyph, in table order. Every
// subtable and its pairs must lie inside the table.
std::map<uint16_t, std::vector<KernPair>> ReadKernTable(FT_Face face) {
    std::map<uint16_t, std::vector<KernPair>> byRight;
    FT_ULong length = 0;
    if (FT_Load_Sfnt_Table(face, TTAG_kern, 0, nullptr, &length) || length < 4) return byRight;
    std::vector<uint8_t> table(length);
    if (FT_Load_Sfnt_Table(face, TTAG_kern, 0, table.data(), &length)) return byRight;
    const uint16_t subtables = Be16(&table[2]);
    size_t at = 4;
    for (uint16_t s = 0; s < subtables && at + 6 <= length; ++s) {
        const uint16_t subLength = Be16(&table[at + 2]);
        const uint16_t coverage = Be16(&table[at + 4]);
        const size_t end = std::min<size_t>(at + subLength, length);
        if (subLength < 6) break;
        if (coverage < 256 && (coverage & 3) == 1 && at + 14 <= end) {
            const size_t pairs = std::min<size_t>(Be16(&table[at + 6]), (end - at - 14) / 6);
            for (size_t i = 0; i < pairs; ++i) {
                const uint8_t* p = &table[at + 14 + 6 * i];
                byRight[Be16(p + 2)].push_back({Be16(p), static_cast<int16_t>(Be16(p + 4))});
            }
        }
        at += subLength;
    }
    return byRight;
}

void Fail(CFontTX& font, const char* format, FT_Error error) {
    g_pDebugConsole->Output(format, static_cast<unsigned>(error), static_cast<int>(error));
    font.valid = 0;
}

} // namespace

FT_LibraryRec_* FreeType_Library() {
    return g_Library;
}

int32_t FreeType_Spread() {
    return g_Spread;
}

bool FreeType_SetSpread(int32_t spread) {
    if (!g_Library) return false;
    FT_Int value = spread;
    if (FT_Property_Set(g_Library, "bsdf", "spread", &value)) return false;
    g_Spread = spread;
    return true;
}

void FreeType_Init() {
    if (!g_Library) {
        if (const FT_Error error = FT_Init_FreeType(&g_Library)) {
            g_pDebugConsole->Output("Error while initialising FreeType %d\n", static_cast<int>(error));
            g_Library = nullptr;
            return;
        }
    }
    FT_Int spread = 0;
    if (const FT_Error error = FT_Property_Get(g_Library, "bsdf", "spread", &spread))
        g_pDebugConsole->Output("Couldn't get SDF spread value from FreeType %d\n", static_cast<int>(error));
    else
        g_Spread = spread;
}

void FreeType_DoneFace(FT_FaceRec_* face) {
    if (face) FT_Done_Face(face);
}

bool Font_SystemFontExists(const char* name) {
    return !SystemFontPath(name).empty();
}

bool Font_LoadSystemFont(const char* name, std::vector<uint8_t>* bytes) {
    const std::string path = SystemFontPath(name);
    if (path.empty()) return false;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return false;
    bytes->clear();
    uint8_t buffer[65536];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, f)) > 0;)
        bytes->insert(bytes->end(), buffer, buffer + n);
    fclose(f);
    return true;
}

void Font_SetSystemFontFolders(std::vector<const char*> folders) {
    g_FolderOverride.assign(folders.begin(), folders.end());
}

uint32_t CFontTX::FaceGlyphIndex(int32_t index) const {
    return cache.face ? FT_Get_Char_Index(cache.face, glyphs[size_t(index)]->character) : 0;
}

int32_t FontCache_PageSize(int64_t pageSize, int32_t cellWidth, int32_t cellHeight, int64_t mapEntries) {
    int64_t p = std::min<int64_t>(pageSize, GR_MaxTextureSize());
    const int64_t cell = std::max<int64_t>(int64_t(cellWidth) * cellHeight, 1);
    while (p > 0 && p * p / cell > 4 * (1 + mapEntries)) p /= 2;
    return static_cast<int32_t>(p);
}

void CFontTX::LoadFreeType() {
    const std::string file = fontName;
    first = std::max(first, 0);
    last = std::min(last, 255);
    charset = 0;
    antialias = g_FontAntialiasNewFonts ? 3 : 0;
    sdfSpread = g_Spread;
    if (!FindFontFile(file.c_str(), &fontFile)) {
        g_pDebugConsole->Output("FreeType :: unable to find font file %s\n", file.c_str());
        valid = 0;
        return;
    }
    if (!g_Library) {
        valid = 0;
        return;
    }
    FT_Face face = nullptr;
    if (const FT_Error e =
            FT_New_Memory_Face(g_Library, fontFile.data(), static_cast<FT_Long>(fontFile.size()), 0, &face)) {
        g_pDebugConsole->Output("FreeType :: error = %08x(%d) :: Unable to open font file %s\n",
                                static_cast<unsigned>(e), static_cast<int>(e), file.c_str());
        valid = 0;
        return;
    }
    cache.face = face;
    if (const FT_Error e = FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(size * 64), 96, 96))
        return Fail(*this, "FreeType :: error = %08x(%d) :: Unable to set font pixel size\n", e);
    if (const FT_Error e = FT_Select_Charmap(face, FT_ENCODING_UNICODE))
        return Fail(*this, "FreeType :: error = %08x(%d) :: Unable to select unicode font character map\n",
                    e);

    // The character map in its order: entries, and the characters below 0x10000 with their glyphs.
    std::vector<std::pair<uint16_t, FT_UInt>> chars;
    int64_t mapEntries = 0;
    FT_UInt gindex = 0;
    for (FT_ULong c = FT_Get_First_Char(face, &gindex); gindex != 0; c = FT_Get_Next_Char(face, c, &gindex)) {
        ++mapEntries;
        if (c < 0x10000) chars.emplace_back(static_cast<uint16_t>(c), gindex);
    }
    if (!chars.empty()) last = std::max_element(chars.begin(), chars.end())->first;

    const FT_Size_Metrics& m = face->size->metrics;
    ownsGlyphs = 1;
    glyphs.reserve(chars.size() + 1);
    FontGlyph* space = FontGlyph_New(0);
    space->character = ' ';
    if (!FT_Load_Glyph(face, FT_Get_Char_Index(face, ' '), FT_LOAD_DEFAULT))
        space->shift = static_cast<int16_t>(Ceil26(face->glyph->advance.x));
    glyphs.push_back(space);

    // The first character within [first, last] of each glyph index, for the kerning pairs.
    std::map<FT_UInt, uint16_t> charOfGlyph;
    for (const auto& [c, g] : chars) {
        if (c >= first && c <= last) charOfGlyph.emplace(g, c);
    }
    std::map<uint16_t, std::vector<KernPair>> kern;
    if (FT_HAS_KERNING(face)) kern = ReadKernTable(face);

    std::vector<int16_t> pairs;
    for (const auto& [c, g] : chars) {
        pairs.clear();
        if (c >= first && c <= last) {
            if (auto it = kern.find(static_cast<uint16_t>(g)); it != kern.end()) {
                for (const KernPair& k : it->second) {
                    auto other = charOfGlyph.find(k.left);
                    if (other == charOfGlyph.end()) continue;
                    const FT_Long amount = (FT_MulFix(k.value, m.x_scale) + 32) >> 6;
                    pairs.push_back(static_cast<int16_t>(other->second));
                    pairs.push_back(static_cast<int16_t>(amount));
                }
            }
        }
        const int32_t n = static_cast<int32_t>(std::min<size_t>(pairs.size() / 2, INT16_MAX));
        FontGlyph* glyph = FontGlyph_New(n);
        glyph->character = c;
        glyph->x = glyph->y = -1;
        if (!FT_Load_Glyph(face, g, FT_LOAD_DEFAULT)) {
            const FT_Glyph_Metrics& gm = face->glyph->metrics;
            glyph->w = static_cast<int16_t>(Ceil26(gm.width));
            glyph->h = static_cast<int16_t>(Ceil26(m.ascender + gm.height - gm.horiBearingY));
            glyph->shift = static_cast<int16_t>(Ceil26(gm.horiAdvance));
            glyph->offset = static_cast<int16_t>(Ceil26(gm.horiBearingX));
        }
        // Sorted by the other character: the drawing looks pairs up by binary search.
        std::vector<std::pair<uint16_t, int16_t>> sorted;
        for (int32_t i = 0; i < n; ++i)
            sorted.emplace_back(static_cast<uint16_t>(pairs[2 * i]), pairs[2 * i + 1]);
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (int32_t i = 0; i < n; ++i) {
            glyph->Kerning()[2 * i] = static_cast<int16_t>(sorted[size_t(i)].first);
            glyph->Kerning()[2 * i + 1] = sorted[size_t(i)].second;
        }
        glyphs.push_back(glyph);
    }
    std::stable_sort(glyphs.begin(), glyphs.end(),
                     [](const FontGlyph* a, const FontGlyph* b) { return a->character < b->character; });
    glyphCount = static_cast<int32_t>(glyphs.size());
    lineHeight = Ceil26(m.height);

    const int32_t p = FontCache_PageSize(g_FontTexturePageSize, Ceil26(m.max_advance) + 4,
                                         Ceil26(m.height) + 4, mapEntries);
    const int32_t page = p > 0 ? TexturePage_CreateEmpty(p, p, false, false, TEXFMT_RGBA8) : -1;
    TexturePage* record = page >= 0 ? TexturePage_Find(page) : nullptr;
    if (!record || !record->texture || !record->texture->pixels) {
        if (page >= 0) TexturePage_Unload(page);
        ReportRuntimeError("Couldn't initialise glyph cache due to missing texture");
    } else {
        auto* texels = reinterpret_cast<uint32_t*>(record->texture->pixels);
        std::fill(texels, texels + size_t(p) * size_t(p), 0x00FFFFFFu);
        GR_Texture_UpdateRect(record->texture, 0, 0, p, p);
        texture = page;
        cache.texture = page;
        cache.textureObject = record->texture;
        cache.width = cache.height = p;
    }
    cache.cellWidth = cache.cellHeight = -1;
    cache.spread = sdfSpread;
    texelOffset = 0;
    glyphCells.assign(glyphs.size(), nullptr);
}
