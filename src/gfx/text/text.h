// Text: the text state (current font and alignment), line breaking, paragraph layout of text
// elements, and drawing and measuring strings with the current font. Strings arrive as UTF-8 and
// are decoded once per call into 32-bit code points; lines are zero-terminated stretches of that
// buffer, never copies.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CFontTX;
struct FontEffectParams;

// What the text drawing asks of the drawing layer above, registered at start-up.
struct TextHooks {
    // The current draw colour (24 bits used) and alpha 0..1; white and 1 while none is registered.
    uint32_t (*drawColour)() = nullptr;
    float (*drawAlpha)() = nullptr;
    // Draw colour back to its default and draw alpha to 1 (game restart and end).
    void (*resetDrawState)() = nullptr;
};
extern TextHooks g_TextHooks;

// One line of a line list. Text_SplitLines fills only next and text.
struct TextLine {
    TextLine* next = nullptr;
    uint32_t* text = nullptr; // into the list's buffer
    float xShift = 0;         // horizontal alignment offset
    float y = 0;              // top of the line relative to the layout's origin
    float extraPerSpace = 0;  // justification: width added after every space
    float width = 0;
    uint8_t lastOfParagraph = 0;
    int32_t words = 0;
};

// The lines of one call and the decoded buffer they point into.
class TStringList {
public:
    TStringList() = default;
    ~TStringList() { Clear(); }
    TStringList(const TStringList&) = delete;
    TStringList& operator=(const TStringList&) = delete;

    TextLine* first = nullptr;
    TextLine* last = nullptr;
    int32_t count = 0;
    std::vector<uint32_t> buffer;

    void Clear();
    TextLine* Add(uint32_t* text);
};

// ---- State ----

// A valid font becomes current; otherwise the default font is made if need be and -1 is current.
void Font_SetCurrent(int32_t font);
// The current font object: the table's font when the index is a font, else the default font.
void Font_RefreshCurrent();
CFontTX* Text_CurrentFont(); // as of the last refresh (refreshed when none yet)
int32_t Text_GetFont();
int32_t Text_GetHalign();
int32_t Text_GetValign();
// 1 and 2 are kept; any other value stores 0.
void Text_SetHalign(int32_t align);
void Text_SetValign(int32_t align);
// Game restart: font -1, alignments 0, draw colour and alpha to their defaults.
void Text_ResetState();
// Game end: the default font destroyed, then as Text_ResetState.
void Text_ResetAll();

// Code points before the terminating 0.
int32_t WideStrLen(const uint32_t* text);
bool Text_IsWhitespace(uint32_t c);
// UTF-8 -> code points with a terminating 0 (a malformed byte stands for itself); `reserve`
// extra zeroed places after the terminator.
void Text_Decode(const char* text, std::vector<uint32_t>* out, size_t reserve = 0);
// A 16-bit character appended as UTF-8 (one to three bytes, surrogates as they are).
void Text_AppendUtf8(std::string& out, uint16_t c);

// ---- draw_text family ----

// Lines at newlines and, for wrapWidth >= 0, at whitespace (text_lines.cpp).
void Text_SplitLines(const char* text, int32_t wrapWidth, TStringList* list);

void Text_Draw(float x, float y, const char* text, int32_t separation, int32_t wrapWidth);
void Text_DrawColour(float x, float y, const char* text, int32_t separation, int32_t wrapWidth,
                     int32_t colour1, int32_t colour2, int32_t colour3, int32_t colour4, float alpha);
void Text_DrawTransformed(float x, float y, const char* text, int32_t separation, int32_t wrapWidth,
                          float xScale, float yScale, float angle);
void Text_DrawTransformedColour(float x, float y, const char* text, int32_t separation, int32_t wrapWidth,
                                float xScale, float yScale, float angle, int32_t colour1, int32_t colour2,
                                int32_t colour3, int32_t colour4, float alpha);
int32_t Text_GetWidth(const char* text, int32_t wrapWidth, float spacing);
int32_t Text_GetHeight(const char* text, int32_t separation, int32_t wrapWidth);

// ---- Text elements (text_layout.cpp) ----

// Lays the paragraphs out in a frame; alignment: low byte 0 left, 1 centre, 2 right, 3 justify;
// bits 8 up (with wrap only) 0 top, 1 middle, 2 bottom. Widest width and total height out.
void Text_LayoutParagraphs(const char* text, TStringList* list, int32_t frameWidth, int32_t frameHeight,
                           int32_t alignment, bool wrap, int32_t splitWords, float charSpacing,
                           float lineSpacing, float paragraphSpacing, float* width, float* height);
// The laid-out lines at (x, y) in the draw colour and alpha; params null: the font's own.
void Text_DrawLines(float x, float y, TStringList* list, float charSpacing, const FontEffectParams* params);
// With that font current for the call: no wrapping in an unbounded frame / wrapping at width.
void Text_MeasureWithFont(const char* text, int32_t font, float charSpacing, float lineSpacing,
                          float paragraphSpacing, float* width, float* height);
void Text_LayoutWithFont(const char* text, int32_t font, int32_t frameWidth, bool wrap, int32_t splitWords,
                         float charSpacing, float lineSpacing, float paragraphSpacing, float* width,
                         float* height);
