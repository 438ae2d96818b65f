// What the debug-overlay built-ins (debug_functions.h) ask of the debug overlay, which sits above
// this layer (ui). The overlay fills the hooks at start-up (UI_RegisterHooks); while they are empty
// the overlay is absent: references and controls are not made, the queries answer false or -1.
#pragma once

#include <cstdint>

class BRObjectBase;
struct RValue;

// The array index of a reference to a whole variable.
constexpr int32_t DBGREF_NO_INDEX = INT32_MIN; // 0x80000000
// A control argument without a reference.
constexpr int32_t DBGREF_NONE = -1;

enum class DbgControlClass : int32_t {
    Button,
    CheckBox,
    Colour,
    DropDown,
    SameLine,
    Slider,
    SliderInt,
    Sprite,
    SpriteButton,
    Text,
    TextInput,
    TextSeparator,
    Watch,
};

// Value kinds of a text input.
constexpr int32_t DBG_TEXT_INPUT_STRING = 1;
constexpr int32_t DBG_TEXT_INPUT_INTEGER = 2;
constexpr int32_t DBG_TEXT_INPUT_REAL = 3;

// One control to make: the fields its class reads; the texts are copied by the overlay.
struct DbgControlArgs {
    DbgControlClass controlClass = DbgControlClass::Watch;
    const char* label = nullptr;                // null: the reference's name (the text controls: their text)
    int32_t reference = DBGREF_NONE;            // the bound reference; a button's function reference
    double minimum = 0, maximum = 0, step = -1; // sliders (the integer slider's truncated already)
    int32_t width = -1, height = -1;            // button, sprite
    int32_t spriteReference = DBGREF_NONE, frameReference = DBGREF_NONE; // sprite, sprite button
    // The sprite button's eight values in order: width, height, x offset, y offset, part width,
    // part height, background colour, tint.
    int32_t spriteButton[8] = {0, 0, 0, 0, 0, 0, static_cast<int32_t>(0xFF000000u), -1};
    int32_t textKind = DBG_TEXT_INPUT_STRING; // text input
    float alignment = 0.0f;                   // text separator: 0, 0.5 or 1
    // Drop-down: an items text ("label[:number],..."), or itemCount values with their labels.
    const char* itemsText = nullptr;
    int32_t itemCount = 0;
    const RValue* values = nullptr;
    const char* const* itemLabels = nullptr;
};

// The overlay's view controller as the delete, exists and set built-ins use it.
enum class DbgViewOperation : int32_t {
    DeleteView,
    ViewExists,
    DeleteSection,
    SectionExists,
    DeleteControl,
    ControlExists,
    SetView,
    SetSection,
};

struct DebugOverlayHooks {
    // --- the reference table ---
    // The table's capacity: a dbgref argument is checked against it.
    int32_t (*referenceCapacity)();
    // The display name of a reference, null when the index names none.
    const char* (*referenceName)(int32_t index);
    // Makers -> the new table index, -1 when a parent or index reference names none.
    int32_t (*refCreate)(const char* name, BRObjectBase* owner, int32_t variableId, int32_t arrayIndex);
    int32_t (*refCreateWithIndexRef)(const char* name, BRObjectBase* owner, int32_t variableId,
                                     int32_t indexReference);
    int32_t (*refCreateElement)(int32_t parent, int32_t arrayIndex);
    int32_t (*refCreateMember)(int32_t parent, int32_t variableId, int32_t arrayIndex);
    int32_t (*refCreateIndexedByRef)(int32_t parent, int32_t indexReference);
    // Keeps a function in a new hidden variable of the overlay's function holder -> a reference to
    // that variable.
    int32_t (*holdFunction)(const RValue* function);

    // --- views, sections and controls (null when nothing was made) ---
    void* (*newView)(const char* name, bool visible, int32_t x, int32_t y, int32_t width, int32_t height);
    void* (*newSection)(const char* name, bool open);
    void* (*newControl)(const DbgControlArgs& args);
    bool (*viewOperation)(DbgViewOperation operation, void* pointer);

    // --- the rest of the overlay ---
    // Takes the file's bytes (a memory-manager block) for the font atlas.
    void (*queueFontGlyphs)(uint8_t* data, int32_t size, float pixelSize, int32_t glyphRange);
    // -1 without gamepad input, else the chosen gamepad, -3 when none was chosen.
    int32_t (*gamepadInput)();
    bool (*mouseOver)();
    bool (*keyboardUsed)();
};
extern DebugOverlayHooks g_DebugOverlayHooks;
