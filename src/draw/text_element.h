// Text elements of layers, and framed text: a string laid out in a frame and, when wrapping lets
// it outgrow the frame by more than 2 pixels, clipped to the frame through the stencil buffer.
// Main thread only.
#pragma once

#include <cstdint>

struct LayerTextElement;
struct RoomLayer;

// The saved values of the nine render states clipping changes, in this order: stencil reference
// (30), stencil enable (25), stencil comparison (29), stencil pass operation (28), colour write
// mask (24), depth write (4), alpha test enable (5), alpha reference (10), alpha comparison (11).
struct StencilClipRecord {
    static constexpr uint32_t kNotSaved = 0xCAFEBABE;
    static constexpr int kStates[9] = {30, 25, 29, 28, 24, 4, 5, 10, 11};

    uint32_t values[9] = {kNotSaved, kNotSaved, kNotSaved, kNotSaved, kNotSaved,
                          kNotSaved, kNotSaved, kNotSaved, kNotSaved};

    // Takes the nine states' current values.
    void Save();
    // Re-applies every saved (not marked) state.
    void Restore() const;
};

// Draws a text element: origin (offsets plus code column code % 3 and row code / 3 over the frame
// when wrapping, else over the measured text), then scale, angle and position; the world matrix
// is put back afterwards. Nothing without text.
void Layer_DrawTextElement(const RoomLayer* layer, const LayerTextElement* element);
// Draws laid-out text at (0, 0) of the world transform with that font (a missing one: the default
// font), colour (24 bits) and alpha; the current font, draw colour and alpha are put back after.
// Frame sizes below 0 leave the frame unbounded.
void Text_DrawFramed(const char* text, int32_t font, uint32_t colour, float alpha, float frameWidth,
                     float frameHeight, int32_t alignment, bool wrap, int32_t wrapMode, float charSpacing,
                     float lineSpacing, float paragraphSpacing);
// Clip levels of framed text in progress (0 outside).
int32_t Text_ClipLevelCount();
