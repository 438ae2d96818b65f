// The text state, line lists, decoding and the whitespace set.
#include "base/utf8.h"
#include "gfx/font/font.h"
#include "gfx/font/font_internal.h"
#include "gfx/font/font_table.h"
#include "gfx/text/text.h"

TextHooks g_TextHooks;

namespace {

struct TextState {
    int32_t font = -1;
    int32_t halign = 0;
    int32_t valign = 0;
    CFontTX* current = nullptr;
};
TextState g_Text;

int32_t KeepAlign(int32_t align) {
    return align == 1 || align == 2 ? align : 0;
}

} // namespace

void TStringList::Clear() {
    for (TextLine* line = first; line;) {
        TextLine* next = line->next;
        delete line;
        line = next;
    }
    first = last = nullptr;
    count = 0;
    buffer.clear();
}

TextLine* TStringList::Add(uint32_t* text) {
    auto* line = new TextLine;
    line->text = text;
    if (last)
        last->next = line;
    else
        first = line;
    last = line;
    ++count;
    return line;
}

void Font_SetCurrent(int32_t font) {
    if (Font_Exists(font)) {
        g_Text.font = font;
    } else {
        Font_GetDefault();
        g_Text.font = -1;
    }
}

void Font_RefreshCurrent() {
    g_Text.current = Font_Exists(g_Text.font) ? Font_Get(g_Text.font) : Font_GetDefault();
}

CFontTX* Text_CurrentFont() {
    Font_RefreshCurrent(); // a deleted or replaced font never lingers
    return g_Text.current;
}

int32_t Text_GetFont() {
    return g_Text.font;
}
int32_t Text_GetHalign() {
    return g_Text.halign;
}
int32_t Text_GetValign() {
    return g_Text.valign;
}
void Text_SetHalign(int32_t align) {
    g_Text.halign = KeepAlign(align);
}
void Text_SetValign(int32_t align) {
    g_Text.valign = KeepAlign(align);
}

void Text_ResetState() {
    g_Text.font = -1;
    g_Text.halign = g_Text.valign = 0;
    g_Text.current = nullptr;
    if (g_TextHooks.resetDrawState) g_TextHooks.resetDrawState();
}

void Text_ResetAll() {
    g_Text.current = nullptr; // before the default font it may name goes
    Font_FreeDefault();
    Text_ResetState();
}

int32_t WideStrLen(const uint32_t* text) {
    if (!text) return 0;
    int32_t n = 0;
    while (text[n]) ++n;
    return n;
}

bool Text_IsWhitespace(uint32_t c) {
    switch (c) {
    case 0:
    case 9:
    case 10:
    case 11:
    case 12:
    case 13:
    case 32:
    case 133:
    case 5760:
    case 6158:
    case 8232:
    case 8233:
    case 8287:
    case 12288:
        return true;
    default:
        // U+2000..U+2006 and U+2008..U+200D; U+2007, the figure space, keeps digits together.
        return (c >= 8192 && c <= 8198) || (c >= 8200 && c <= 8205);
    }
}

void Text_Decode(const char* text, std::vector<uint32_t>* out, size_t reserve) {
    out->clear();
    const auto* p = reinterpret_cast<const uint8_t*>(text ? text : "");
    while (*p) {
        uint32_t c = *p++;
        int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        if (extra) c &= 0x3Fu >> extra;
        for (; extra > 0 && (*p & 0xC0) == 0x80; --extra) c = c << 6 | (*p++ & 0x3F);
        out->push_back(c);
    }
    out->resize(out->size() + 1 + reserve, 0);
}

void Text_AppendUtf8(std::string& out, uint16_t c) {
    char bytes[4];
    out.append(bytes, static_cast<size_t>(Utf8_Encode(c, bytes)));
}
