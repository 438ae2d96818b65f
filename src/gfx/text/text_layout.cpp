// Text elements: paragraphs laid out word by word inside a frame, with character, line and
// paragraph spacing, justification and vertical alignment, and the drawing of those lines.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "gfx/text/text_internal.h"

namespace {

struct Paragraph {
    int32_t start, length;
};

bool IsNewline(uint32_t c) {
    return c == 10 || c == 13;
}

// The decoded buffer being edited: inserted line ends and removed spaces move the rest of the
// buffer, and the starts of the paragraphs after the one being laid out with it.
struct Buffer {
    uint32_t* data;
    int32_t length; // code points before the final 0
    std::vector<Paragraph>* paragraphs;
    size_t current; // the paragraph being laid out

    void Move(int32_t from, int32_t by) {
        memmove(data + from + by, data + from, sizeof(uint32_t) * size_t(length + 1 - from));
        length += by;
        (*paragraphs)[current].length += by;
        for (size_t i = current + 1; i < paragraphs->size(); ++i) (*paragraphs)[i].start += by;
    }
    void InsertEnd(int32_t at) {
        Move(at, 1);
        data[at] = 0;
    }
    void Remove(int32_t at, int32_t count) {
        memmove(data + at, data + at + count, sizeof(uint32_t) * size_t(length + 1 - at - count));
        length -= count;
        (*paragraphs)[current].length -= count;
        for (size_t i = current + 1; i < paragraphs->size(); ++i) (*paragraphs)[i].start -= count;
    }
};

} // namespace

void Text_LayoutParagraphs(const char* text, TStringList* list, int32_t frameWidth, int32_t frameHeight,
                           int32_t alignment, bool wrap, int32_t splitWords, float charSpacing,
                           float lineSpacing, float paragraphSpacing, float* outWidth, float* outHeight) {
    list->Clear();
    Text_Decode(text, &list->buffer);
    const int32_t n = static_cast<int32_t>(list->buffer.size()) - 1;
    // Room for a line end after every character when words may be split.
    if (wrap && splitWords == 1) list->buffer.resize(size_t(2 * n + 1), 0);
    uint32_t* buf = list->buffer.data();

    std::vector<Paragraph> paragraphs;
    int32_t paragraphStart = 0;
    for (int32_t i = 0; i < n; ++i) {
        if (!IsNewline(buf[i])) continue;
        paragraphs.push_back({paragraphStart, i - paragraphStart});
        const uint32_t c = buf[i];
        buf[i] = 0;
        if (i + 1 < n && IsNewline(buf[i + 1]) && buf[i + 1] != c) buf[++i] = 0;
        paragraphStart = i + 1;
    }
    if (paragraphStart < n) paragraphs.push_back({paragraphStart, n - paragraphStart});

    Font_RefreshCurrent();
    CFontTX* font = Text_CurrentFont();
    const float L = font ? float(font->lineHeight) : 0.0f;
    const float spaceWidth = font ? float(font->GetAdvance(32)) * font->scaleX + charSpacing : charSpacing;
    const float FW = float(frameWidth);
    float y = 0, widest = 0;
    auto addLine = [&](int32_t start, float width, int32_t words) {
        TextLine* line = list->Add(buf + start);
        line->y = y;
        line->width = width;
        line->words = words;
        widest = std::max(widest, width);
        y += L + lineSpacing;
        return line;
    };

    if (!font) {
        // nothing to measure with
    } else if (!wrap) {
        for (size_t p = 0; p < paragraphs.size(); ++p) {
            TextLine* line = addLine(paragraphs[p].start,
                                     float(font->MeasureLine(buf + paragraphs[p].start, charSpacing)), 0);
            if (p + 1 == paragraphs.size()) {
                line->lastOfParagraph = 1;
                y += paragraphSpacing;
            }
        }
    } else {
        Buffer b{buf, n, &paragraphs, 0};
        const float charSpacingInt = std::trunc(charSpacing);
        for (size_t p = 0; p < paragraphs.size(); ++p) {
            b.current = p;
            int32_t pos = paragraphs[p].start;
            while (pos < paragraphs[p].start + paragraphs[p].length && buf[pos] == 32) ++pos;
            if (pos >= paragraphs[p].start + paragraphs[p].length) {
                y += L + lineSpacing + paragraphSpacing;
                continue;
            }
            TextLine* lastMade = nullptr;
            int32_t lineStart = pos, words = 0;
            float lineWidth = 0;
            auto end = [&] { return paragraphs[p].start + paragraphs[p].length; };
            while (pos < end()) {
                const int32_t wordStart = pos;
                while (pos < end() && buf[pos] != 32) ++pos;
                const float ww = Font_MeasureRun(font, buf + wordStart, pos - wordStart, charSpacing);
                const float test = words == 0 ? ww : lineWidth + spaceWidth - charSpacing + ww;
                bool endAfterWord = false;
                if (test <= FW) {
                    if (words > 0) lineWidth += spaceWidth;
                    lineWidth += ww;
                    ++words;
                } else if (ww <= FW || splitWords != 1) {
                    if (words == 0) {
                        lastMade = addLine(wordStart, ww, 1);
                        endAfterWord = true;
                    } else {
                        buf[wordStart - 1] = 0;
                        lastMade = addLine(lineStart, lineWidth, words);
                        lineStart = wordStart;
                        lineWidth = ww;
                        words = 1;
                    }
                } else {
                    if (words > 0) {
                        buf[wordStart - 1] = 0;
                        lastMade = addLine(lineStart, lineWidth, words);
                    }
                    // The word in pieces that fit, each but the last a line of its own.
                    int32_t i = wordStart;
                    for (;;) {
                        const int32_t pieceStart = i;
                        float sum = 0;
                        int32_t previous = -1;
                        while (i < pos) {
                            const float step =
                                float(font->GetAdvanceAfter(previous, int32_t(buf[i]))) * font->scaleX +
                                charSpacingInt;
                            if (i > pieceStart && sum + step > FW) break;
                            sum += step;
                            previous = int32_t(buf[i]);
                            ++i;
                        }
                        if (i >= pos) {
                            lineStart = pieceStart;
                            lineWidth = sum;
                            words = 1;
                            break;
                        }
                        b.InsertEnd(i);
                        ++pos;
                        lastMade = addLine(pieceStart, sum, 1);
                        ++i;
                    }
                }
                // A run of spaces after a word keeps its first.
                if (pos < end() && buf[pos] == 32) {
                    int32_t run = 0;
                    while (pos + 1 + run < end() && buf[pos + 1 + run] == 32) ++run;
                    if (run > 0) b.Remove(pos + 1, run);
                }
                if (endAfterWord) {
                    if (pos < end()) buf[pos] = 0;
                    lineStart = pos + 1;
                    lineWidth = 0;
                    words = 0;
                }
                if (pos < end()) ++pos;
            }
            if (words > 0)
                lastMade = addLine(
                    lineStart, Font_MeasureRun(font, buf + lineStart, end() - lineStart, charSpacing), words);
            if (lastMade) lastMade->lastOfParagraph = 1;
            y += paragraphSpacing;
        }
    }

    const float total = y - lineSpacing - paragraphSpacing;
    if (wrap) {
        const int32_t v = alignment >> 8;
        const float move = v == 1   ? (float(frameHeight) - total) * 0.5f
                           : v == 2 ? float(frameHeight) - total
                                    : 0.0f;
        if (move != 0.0f)
            for (TextLine* line = list->first; line; line = line->next) line->y += move;
    }
    const float reference = wrap ? FW : widest;
    const int32_t h = alignment & 255;
    for (TextLine* line = list->first; line; line = line->next) {
        if (h == 1)
            line->xShift = (reference - line->width) * 0.5f;
        else if (h == 2)
            line->xShift = reference - line->width;
        else if (h == 3 && !line->lastOfParagraph && line->words > 1)
            line->extraPerSpace = (reference - line->width) / float(line->words - 1);
    }
    if (outWidth) *outWidth = widest;
    if (outHeight) *outHeight = total;
}

void Text_DrawLines(float x, float y, TStringList* list, float charSpacing, const FontEffectParams* params) {
    if (!list) return;
    Font_RefreshCurrent();
    CFontTX* font = Text_CurrentFont();
    if (!font) return;
    const int32_t colour = static_cast<int32_t>(text_internal::DrawColour() & 0xFFFFFFu);
    const float alpha = text_internal::DrawAlpha();
    auto unscaled = [](float ox, float oy, float* outX, float* outY) {
        *outX = ox;
        *outY = oy;
    };
    text_internal::Passes(font, params, unscaled, [&](float ox, float oy) {
        for (TextLine* line = list->first; line; line = line->next) {
            if (!line->text[0]) continue;
            font->DrawLineSpaced(x + ox + line->xShift, y + oy + line->y, line->text, colour, alpha,
                                 charSpacing, line->extraPerSpace, params);
        }
    });
}

namespace {

// Runs the layout with the font current, then the previous current font again.
void WithFont(int32_t font, const char* text, int32_t frameWidth, bool wrap, int32_t splitWords,
              float charSpacing, float lineSpacing, float paragraphSpacing, float* width, float* height) {
    const int32_t previous = Text_GetFont();
    Font_SetCurrent(font);
    TStringList list;
    Text_LayoutParagraphs(text, &list, frameWidth, 0, 0, wrap, splitWords, charSpacing, lineSpacing,
                          paragraphSpacing, width, height);
    Font_SetCurrent(previous);
    Font_RefreshCurrent();
}

} // namespace

void Text_MeasureWithFont(const char* text, int32_t font, float charSpacing, float lineSpacing,
                          float paragraphSpacing, float* width, float* height) {
    WithFont(font, text, INT_MAX, false, 0, charSpacing, lineSpacing, paragraphSpacing, width, height);
}

void Text_LayoutWithFont(const char* text, int32_t font, int32_t frameWidth, bool wrap, int32_t splitWords,
                         float charSpacing, float lineSpacing, float paragraphSpacing, float* width,
                         float* height) {
    WithFont(font, text, frameWidth, wrap, splitWords, charSpacing, lineSpacing, paragraphSpacing, width,
             height);
}
