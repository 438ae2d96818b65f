// The colour built-ins of the graphics table: make_colour_rgb and make_colour_hsv, the component
// and HSV readers, and merge_colour (each under both spellings). Each returns a number; a call
// with fewer arguments than the built-in reads leaves the result undefined.
#pragma once

#include "runtime/function_types.h"

void F_MakeColourRGB(RValue& result, BRObjectBase* self, BRObjectBase* other, int32_t argc, RValue* args);
void F_MakeColourHSV(RValue& result, BRObjectBase* self, BRObjectBase* other, int32_t argc, RValue* args);
void F_ColourGetRed(RValue& result, BRObjectBase* self, BRObjectBase* other, int32_t argc, RValue* args);
void F_ColourGetGreen(RValue& result, BRObjectBase* self, BRObjectBase* other, int32_t argc, RValue* args);
void F_ColourGetBlue(RValue& result, BRObjectBase* self, BRObjectBase* other, int32_t argc, RValue* args);
void F_ColourGetHue(RValue& result, BRObjectBase* self, BRObjectBase* other, int32_t argc, RValue* args);
void F_ColourGetSaturation(RValue& result, BRObjectBase* self, BRObjectBase* other, int32_t argc,
                           RValue* args);
void F_ColourGetValue(RValue& result, BRObjectBase* self, BRObjectBase* other, int32_t argc, RValue* args);
void F_MergeColour(RValue& result, BRObjectBase* self, BRObjectBase* other, int32_t argc, RValue* args);
