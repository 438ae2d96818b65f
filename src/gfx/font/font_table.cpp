#include "gfx/font/font_table.h"

#include <cstdio>
#include <memory>
#include <string>

#include "gfx/font/font.h"
#include "gfx/font/font_freetype.h"
#include "gfx/font/font_internal.h"
#include "gfx/texture_pages.h"

namespace {

struct FontTable {
    std::vector<CFontTX*> fonts;
    std::vector<std::unique_ptr<std::string>> names; // null: an empty slot
    // Owned: what the FONT chunk made. A slot may hold one of these or a font of its own.
    std::vector<CFontTX*> loaded;
    std::vector<std::string> loadedNames;
    int32_t count = 0;
    int32_t capacity = 0;
    int32_t loadedCount = 0;
};

FontTable& Table() {
    static auto* table = new FontTable; // lives for the process, like the texture table
    return *table;
}

bool IsLoadedFont(const FontTable& t, int32_t index, const CFontTX* font) {
    return index >= 0 && index < static_cast<int32_t>(t.loaded.size()) && t.loaded[size_t(index)] == font;
}

// Destroys a slot's font unless it is the loaded font of that slot, which stays for restores and
// goes when the table is emptied.
void DestroySlotFont(FontTable& t, int32_t index) {
    CFontTX* font = t.fonts[size_t(index)];
    t.fonts[size_t(index)] = nullptr;
    if (font && !IsLoadedFont(t, index, font)) Font_Destroy(font);
}

int32_t AppendSlot() {
    FontTable& t = Table();
    if (t.count == t.capacity) t.capacity += 5;
    t.fonts.push_back(nullptr);
    t.names.emplace_back();
    return t.count++;
}

// Places a constructed font in a new slot, or destroys it when invalid.
int32_t AddFont(CFontTX* font) {
    if (!font->valid) {
        Font_Destroy(font);
        return -1;
    }
    FontTable& t = Table();
    const int32_t index = AppendSlot();
    t.fonts[size_t(index)] = font;
    char name[32];
    snprintf(name, sizeof name, "__newfont%d", index);
    t.names[size_t(index)] = std::make_unique<std::string>(name);
    return index;
}

bool ReplaceFont(int32_t index, CFontTX* font) {
    FontTable& t = Table();
    if (index < 0 || index >= t.count || !font->valid) {
        Font_Destroy(font);
        return false;
    }
    DestroySlotFont(t, index);
    t.fonts[size_t(index)] = font;
    return true;
}

CFontTX* SpriteFont(int32_t sprite, const char* characters, bool proportional, int32_t separation) {
    auto* font = new CFontTX;
    font->InitFromSprite(sprite, characters, proportional, separation);
    return font;
}

} // namespace

void Font_Destroy(CFontTX* font) {
    if (!font) return;
    if (font->texture >= 0) TexturePage_Unload(font->texture);
    font->texture = -1;
    delete font;
}

void FontTable_Reset(int32_t count) {
    FontTable& t = Table();
    for (int32_t i = 0; i < t.count; ++i) DestroySlotFont(t, i);
    for (CFontTX* font : t.loaded) Font_Destroy(font);
    t.fonts.assign(size_t(count), nullptr);
    t.names.clear();
    t.names.resize(size_t(count));
    t.loaded.assign(size_t(count), nullptr);
    t.loadedNames.assign(size_t(count), std::string());
    t.count = t.capacity = t.loadedCount = count;
}

void FontTable_SetLoaded(int32_t index, CFontTX* font, const char* name) {
    FontTable& t = Table();
    t.fonts[size_t(index)] = font;
    t.loaded[size_t(index)] = font;
    t.loadedNames[size_t(index)] = name;
    t.names[size_t(index)] = std::make_unique<std::string>(name);
}

void Font_Init() {
    FreeType_Init();
    FontTable_Reset(0);
}

void Font_Shutdown() {
    FontTable& t = Table();
    for (int32_t i = 0; i < t.count; ++i) {
        if (CFontTX* f = t.fonts[size_t(i)]; f && f->texture >= 0) {
            TexturePage_Unload(f->texture);
            f->texture = -1;
        }
    }
    Font_Init();
    Font_FreeDefault();
}

CFontTX* Font_Get(int32_t index) {
    FontTable& t = Table();
    return index >= 0 && index < t.count ? t.fonts[size_t(index)] : nullptr;
}

bool Font_Exists(int32_t index) {
    return Font_Get(index) != nullptr;
}

int32_t Font_Count() {
    return Table().count;
}

int32_t Font_CountLive() {
    int32_t live = 0;
    for (const CFontTX* f : Table().fonts) live += f != nullptr;
    return live;
}

int32_t Font_GetLoadedCount() {
    return Table().loadedCount;
}

const char* Font_GetName(int32_t index) {
    FontTable& t = Table();
    if (!Font_Exists(index) || !t.names[size_t(index)]) return "<undefined>";
    return t.names[size_t(index)]->c_str();
}

int32_t Font_Find(const char* name) {
    FontTable& t = Table();
    for (int32_t i = 0; i < t.count; ++i) {
        if (t.fonts[size_t(i)] && t.names[size_t(i)] && *t.names[size_t(i)] == name) return i;
    }
    return -1;
}

void Font_GetAllIds(std::vector<int32_t>* out) {
    FontTable& t = Table();
    for (int32_t i = 0; i < t.count; ++i) {
        if (t.fonts[size_t(i)]) out->push_back(i);
    }
}

int32_t Font_AddFromFile(const char* file, float size, bool bold, bool italic, int32_t first, int32_t last) {
    auto* font = new CFontTX;
    font->fontName = file ? file : "";
    font->size = size;
    font->bold = bold;
    font->italic = italic;
    font->first = first;
    font->last = last;
    font->LoadFreeType();
    return AddFont(font);
}

int32_t Font_AddSprite(int32_t sprite, int32_t first, bool proportional, int32_t separation) {
    return AddFont(SpriteFont(sprite, FontSpriteCharacters(sprite, first).c_str(), proportional, separation));
}

int32_t Font_AddSpriteExt(int32_t sprite, const char* characters, bool proportional, int32_t separation) {
    return AddFont(SpriteFont(sprite, characters, proportional, separation));
}

bool Font_ReplaceSprite(int32_t index, int32_t sprite, int32_t first, bool proportional, int32_t separation) {
    return ReplaceFont(
        index, SpriteFont(sprite, FontSpriteCharacters(sprite, first).c_str(), proportional, separation));
}

bool Font_ReplaceSpriteExt(int32_t index, int32_t sprite, const char* characters, bool proportional,
                           int32_t separation) {
    return ReplaceFont(index, SpriteFont(sprite, characters, proportional, separation));
}

bool Font_Delete(int32_t index) {
    FontTable& t = Table();
    if (!Font_Exists(index)) return false;
    DestroySlotFont(t, index);
    t.names[size_t(index)].reset();
    return true;
}

void Font_RestoreLoaded(int32_t index) {
    FontTable& t = Table();
    if (index < 0 || index >= t.loadedCount || index >= t.count) return;
    CFontTX* loaded = t.loaded[size_t(index)];
    if (t.fonts[size_t(index)] == loaded) return;
    DestroySlotFont(t, index);
    t.fonts[size_t(index)] = loaded;
    if (loaded) t.names[size_t(index)] = std::make_unique<std::string>(t.loadedNames[size_t(index)]);
}
