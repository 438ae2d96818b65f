// Line breaking for the draw_text family: at newlines and, with a wrap width, at whitespace.
#include "base/console.h"
#include "gfx/font/font.h"
#include "gfx/text/text.h"

namespace {

constexpr int32_t kNoWrap = 10000000;

bool IsNewline(uint32_t c) {
    return c == 10 || c == 13;
}

} // namespace

void Text_SplitLines(const char* text, int32_t wrapWidth, TStringList* list) {
    list->Clear();
    const bool wrap = wrapWidth >= 0;
    const int32_t W = wrap ? wrapWidth : kNoWrap;
    Text_Decode(text, &list->buffer);
    uint32_t* buf = list->buffer.data();
    const int32_t n = static_cast<int32_t>(list->buffer.size()) - 1;
    if (n <= 0) return;
    CFontTX* font = Text_CurrentFont();
    int32_t start = 0;
    uint32_t ended = 0; // the newline that ended the previous line, 0 for none
    while (start < n) {
        // The second character of a CR LF or LF CR pair begins no line of its own.
        if (ended && IsNewline(buf[start]) && buf[start] != ended) {
            ended = 0;
            ++start;
            continue;
        }
        int32_t cut = start;
        if (!wrap || !font) {
            while (cut < n && !IsNewline(buf[cut])) ++cut;
        } else {
            int32_t w = 0;
            int32_t previous = -1;
            while (cut < n && w < W && buf[cut] == 32) {
                w += font->GetAdvanceAfter(previous, 32);
                previous = 32;
                ++cut;
            }
            previous = -1;
            while (cut < n && w < W && !IsNewline(buf[cut])) {
                w += font->GetAdvanceAfter(previous, static_cast<int32_t>(buf[cut]));
                previous = static_cast<int32_t>(buf[cut]);
                ++cut;
            }
            if (w > W) --cut; // the character that went over is given back
            if (cut < n && IsNewline(buf[cut])) {
                // the line ends at its newline, untrimmed
            } else if (cut == start) {
                g_pDebugConsole->Output("string \"%s\" with width %d - unable to fit\ncallstack - %s\n",
                                        text ? text : "", W, "");
                return;
            } else {
                if (cut < n && !Text_IsWhitespace(buf[cut])) {
                    // Inside a word: back to the whitespace before it, else past a word longer
                    // than the width.
                    int32_t back = cut - 1;
                    while (back > start && !Text_IsWhitespace(buf[back])) --back;
                    if (back > start) {
                        cut = back;
                    } else {
                        while (cut < n && !Text_IsWhitespace(buf[cut])) ++cut;
                    }
                }
                int32_t end = cut;
                while (end > start && Text_IsWhitespace(buf[end - 1])) --end;
                buf[end] = 0;
            }
        }
        ended = cut < n && IsNewline(buf[cut]) ? buf[cut] : 0;
        list->Add(buf + start);
        buf[cut] = 0;
        start = cut + 1;
    }
}
