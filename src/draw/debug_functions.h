// The debug-overlay built-ins: debug references (ref_create), the views, sections and controls
// that scripts add to the overlay (dbg_view, dbg_section, dbg_slider ...), their removal and
// lookup, fonts for the overlay, and the overlay's input queries. They take their place in the
// graphics table (graphics_functions.cpp) and reach the overlay, which sits above this layer,
// through g_DebugOverlayHooks (debug_overlay_hooks.h).
//
// A debug reference is a ref value of type "dbgref" (0x4000002) whose index selects a record of the
// overlay's reference table; views, sections and controls are pointer values. Where an argument
// names references, an array of them makes one control per element and the result is the last one
// made. An optional argument given as undefined takes its default. Main thread only.
#pragma once

#include "runtime/function_types.h"

void F_RefCreate(RValue& result, BRObjectBase* self, BRObjectBase* other, int32_t argc, RValue* args);
void F_DbgView(RValue& result, BRObjectBase* self, BRObjectBase* other, int32_t argc, RValue* args);
void F_DbgSection(RValue& result, BRObjectBase* self, BRObjectBase* other, int32_t argc, RValue* args);
void F_DbgSlider(RValue& result, BRObjectBase* self, BRObjectBase* other, int32_t argc, RValue* args);
void F_DbgDropDown(RValue& result, BRObjectBase* self, BRObjectBase* other, int32_t argc, RValue* args);
void F_DbgWatch(RValue& result, BRObjectBase* self, BRObjectBase* other, int32_t argc, RValue* args);
void F_DbgSameLine(RValue& result, BRObjectBase* self, BRObjectBase* other, int32_t argc, RValue* args);
void F_DbgButton(RValue& result, BRObjectBase* self, BRObjectBase* other, int32_t argc, RValue* args);
void F_DbgTextInput(RValue& result, BRObjectBase* self, BRObjectBase* other, int32_t argc, RValue* args);
void F_DbgCheckbox(RValue& result, BRObjectBase* self, BRObjectBase* other, int32_t argc, RValue* args);
void F_DbgColour(RValue& result, BRObjectBase* self, BRObjectBase* other, int32_t argc, RValue* args);
void F_DbgText(RValue& result, BRObjectBase* self, BRObjectBase* other, int32_t argc, RValue* args);
void F_DbgTextSeparator(RValue& result, BRObjectBase* self, BRObjectBase* other, int32_t argc, RValue* args);
void F_DbgSprite(RValue& result, BRObjectBase* self, BRObjectBase* other, int32_t argc, RValue* args);
void F_DbgViewDelete(RValue& result, BRObjectBase* self, BRObjectBase* other, int32_t argc, RValue* args);
void F_DbgViewExists(RValue& result, BRObjectBase* self, BRObjectBase* other, int32_t argc, RValue* args);
void F_DbgSectionDelete(RValue& result, BRObjectBase* self, BRObjectBase* other, int32_t argc, RValue* args);
void F_DbgSectionExists(RValue& result, BRObjectBase* self, BRObjectBase* other, int32_t argc, RValue* args);
void F_DbgSliderInt(RValue& result, BRObjectBase* self, BRObjectBase* other, int32_t argc, RValue* args);
void F_DbgAddFontGlyphs(RValue& result, BRObjectBase* self, BRObjectBase* other, int32_t argc, RValue* args);
void F_DbgSpriteButton(RValue& result, BRObjectBase* self, BRObjectBase* other, int32_t argc, RValue* args);
void F_DbgSetView(RValue& result, BRObjectBase* self, BRObjectBase* other, int32_t argc, RValue* args);
void F_DbgSetSection(RValue& result, BRObjectBase* self, BRObjectBase* other, int32_t argc, RValue* args);
void F_DbgControlDelete(RValue& result, BRObjectBase* self, BRObjectBase* other, int32_t argc, RValue* args);
void F_DbgControlExists(RValue& result, BRObjectBase* self, BRObjectBase* other, int32_t argc, RValue* args);
void F_DbgGetGamepadInput(RValue& result, BRObjectBase* self, BRObjectBase* other, int32_t argc,
                          RValue* args);
void F_IsMouseOverDebugOverlay(RValue& result, BRObjectBase* self, BRObjectBase* other, int32_t argc,
                               RValue* args);
void F_IsKeyboardUsedDebugOverlay(RValue& result, BRObjectBase* self, BRObjectBase* other, int32_t argc,
                                  RValue* args);
