// The debug overlay's views: windows that scripts build with the dbg_ built-ins, each holding
// collapsible sections of controls bound to debug references (debug_refs.h).
//
// TXDebugViewControl keeps the list of views and the current view; each view keeps its sections
// and its current section; each section its controls in order. A new control goes into the
// current section of the current view: a view "Default" (visible, not placed, 500 x 400) is made
// when there is none, a section "Default" (open) when the view has no current section. Deleting a
// view deletes its sections, deleting a section its controls; references are never freed. Every
// maker shows the overlay with its "DebugView" window (bits 0x40000100 of the open mask).
//
// LEAST(ui): the model only. Drawing the views and controls, editing through their references,
// copying and pasting a section's values and pressing buttons come with the overlay's drawing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "draw/debug_overlay_hooks.h"
#include "runtime/value.h"

class BRObjectBase;

// The open-mask bit of the "DebugView" window.
constexpr uint32_t DEBUG_OVERLAY_VIEW_WINDOW = 0x100u;

// The base of every view, section and control.
class DBGControl {
public:
    DBGControl();
    virtual ~DBGControl() = default;
    DBGControl(const DBGControl&) = delete;
    DBGControl& operator=(const DBGControl&) = delete;

    DBGControl* next = nullptr; // in the list that owns it
    DBGControl* previous = nullptr;
    int32_t fullWidth = 0; // 1: buttons, same-line breaks, texts and text separators
    int32_t id;            // one counter for every view, section and control, from 0
    int32_t layout = 1;
};

// A control bound to a reference (or, for the texts and separators, to none).
class DBGBoundControl : public DBGControl {
public:
    DbgControlClass controlClass = DbgControlClass::Watch;
    std::string label;
    int32_t reference = DBGREF_NONE; // a button's function reference
};

class DBGButton : public DBGBoundControl {
public:
    int32_t width = 150, height = 25;
};
class DBGCheckBox : public DBGBoundControl {
public:
    bool ticked = false;
};
class DBGColour : public DBGBoundControl {};
class DBGDropDown : public DBGBoundControl {
public:
    ~DBGDropDown() override;
    int32_t itemCount = 0;
    std::vector<std::string> itemLabels;
    std::vector<int64_t> itemNumbers; // from an items text
    RValue itemValues{};              // an array of the values (kept by the global object container)
};
class DBGSameLine : public DBGBoundControl {};
class DBGSlider : public DBGBoundControl {
public:
    double minimum = 0, maximum = 0, step = -1; // a negative step: none
};
class DBGSliderInt : public DBGSlider {};
class DBGSprite : public DBGBoundControl {
public:
    int32_t spriteReference = DBGREF_NONE, frameReference = DBGREF_NONE;
    int32_t width = -1, height = -1;
};
class DBGSpriteButton : public DBGSprite {
public:
    int32_t xOffset = 0, yOffset = 0, partWidth = 0, partHeight = 0;
    uint32_t backgroundColour = 0xFF000000u, tint = 0xFFFFFFFFu; // red in the low byte
};
class DBGText : public DBGBoundControl {};
class DBGTextInput : public DBGBoundControl {
public:
    static constexpr int32_t kBufferSize = 1024;
    // Puts the text into the edit buffer, cut to 1023 bytes at a UTF-8 character's start.
    void SetText(const char* text);
    // Fills the edit buffer from the reference's value ("unset" for an unset value) -> whether it read.
    bool Refresh();
    char buffer[kBufferSize] = {};
    int32_t valueKind = DBG_TEXT_INPUT_STRING; // 1 text, 2 integer, 3 real
};
class DBGTextSeparator : public DBGBoundControl {
public:
    float alignment = 0.0f;
};
class DBGWatch : public DBGBoundControl {};

class DBGView;

class DBGSection : public DBGControl {
public:
    ~DBGSection() override; // deletes its controls
    std::string name;
    DBGControl* first = nullptr;
    DBGControl* last = nullptr;
    DBGView* view = nullptr;
    bool open = true; // open at first
};

class DBGView : public DBGControl {
public:
    ~DBGView() override; // deletes its sections
    std::string name;
    bool visible = true;
    bool collapsed = false;
    int32_t x = -1, y = -1, width = 500, height = 400; // -1: not placed
    DBGSection* first = nullptr;
    DBGSection* last = nullptr;
    DBGSection* current = nullptr;
};

// The view controller: the overlay's built-in window "DebugView".
class TXDebugViewControl {
public:
    DBGView* NewView(const char* name, bool visible, int32_t x, int32_t y, int32_t width, int32_t height);
    DBGSection* NewSection(const char* name, bool open);
    // Places a made control (see the file's comment) and takes it.
    void AddControl(DBGBoundControl* control);

    bool DeleteView(const void* view);
    bool DeleteSection(const void* section);
    bool DeleteControl(const void* control);
    // Identity searches: the pointer is compared, never read.
    bool ViewExists(const void* view) const;
    bool SectionExists(const void* section) const;
    bool ControlExists(const void* control) const;
    bool SetView(const void* view);
    bool SetSection(const void* section);

    // Deletes every view.
    void Clear();

    DBGView* first = nullptr;
    DBGView* last = nullptr;
    DBGView* current = nullptr;

private:
    DBGView* FindView(const void* view) const;
    DBGSection* FindSection(const void* section) const;
};
TXDebugViewControl& DebugViewControl();

// The control constructors: each makes nothing (null) when a reference it needs names no record
// (the texts and separators accept none), takes the reference's name as its label when none is
// given, and places the control.
DBGBoundControl* DBG_NewControl(const DbgControlArgs& args);

// The one collected object whose hidden variables "@@DbgRef%d@@" (one counter) hold the functions
// of function-bound buttons -> a reference to the new variable.
int32_t DbgFunctionHolder_Hold(const RValue* function);
BRObjectBase* DbgFunctionHolder_Get(); // null until the first function
void DbgFunctionHolder_Free();

// Shut-down: every view, the function holder and the reference table go; the counters restart.
void DebugViews_Free();
