// The text and font built-ins of the graphics group: the text state, the draw_text family, string
// measuring, and font queries and settings (the text itself is gfx/text, fonts gfx/font).
#pragma once

#include "runtime/function_types.h"

void F_DrawGetFont(RValue& result, BRObjectBase* self, BRObjectBase* other, int32_t argc, RValue* args);
void F_DrawSetFont(RValue& result, BRObjectBase* self, BRObjectBase* other, int32_t argc, RValue* args);
void F_DrawGetHalign(RValue& result, BRObjectBase* self, BRObjectBase* other, int32_t argc, RValue* args);
void F_DrawSetHalign(RValue& result, BRObjectBase* self, BRObjectBase* other, int32_t argc, RValue* args);
void F_DrawGetValign(RValue& result, BRObjectBase* self, BRObjectBase* other, int32_t argc, RValue* args);
void F_DrawSetValign(RValue& result, BRObjectBase* self, BRObjectBase* other, int32_t argc, RValue* args);
void F_StringWidth(RValue& result, BRObjectBase* self, BRObjectBase* other, int32_t argc, RValue* args);
void F_StringHeight(RValue& result, BRObjectBase* self, BRObjectBase* other, int32_t argc, RValue* args);
void F_StringWidthExt(RValue& result, BRObjectBase* self, BRObjectBase* other, int32_t argc, RValue* args);
void F_StringHeightExt(RValue& result, BRObjectBase* self, BRObjectBase* other, int32_t argc, RValue* args);
void F_DrawText(RValue& result, BRObjectBase* self, BRObjectBase* other, int32_t argc, RValue* args);
void F_DrawTextExt(RValue& result, BRObjectBase* self, BRObjectBase* other, int32_t argc, RValue* args);
void F_DrawTextTransformed(RValue& result, BRObjectBase* self, BRObjectBase* other, int32_t argc,
                           RValue* args);
void F_DrawTextExtTransformed(RValue& result, BRObjectBase* self, BRObjectBase* other, int32_t argc,
                              RValue* args);
void F_DrawTextColour(RValue& result, BRObjectBase* self, BRObjectBase* other, int32_t argc, RValue* args);
void F_DrawTextExtColour(RValue& result, BRObjectBase* self, BRObjectBase* other, int32_t argc, RValue* args);
void F_DrawTextTransformedColour(RValue& result, BRObjectBase* self, BRObjectBase* other, int32_t argc,
                                 RValue* args);
void F_DrawTextExtTransformedColour(RValue& result, BRObjectBase* self, BRObjectBase* other, int32_t argc,
                                    RValue* args);

void F_FontGetUVs(RValue& result, BRObjectBase* self, BRObjectBase* other, int32_t argc, RValue* args);
void F_FontGetInfo(RValue& result, BRObjectBase* self, BRObjectBase* other, int32_t argc, RValue* args);
void F_FontCacheGlyph(RValue& result, BRObjectBase* self, BRObjectBase* other, int32_t argc, RValue* args);
void F_FontGetTexture(RValue& result, BRObjectBase* self, BRObjectBase* other, int32_t argc, RValue* args);
void F_FontEnableSDF(RValue& result, BRObjectBase* self, BRObjectBase* other, int32_t argc, RValue* args);
void F_FontGetSDFEnabled(RValue& result, BRObjectBase* self, BRObjectBase* other, int32_t argc, RValue* args);
void F_FontSDFSpread(RValue& result, BRObjectBase* self, BRObjectBase* other, int32_t argc, RValue* args);
void F_FontGetSDFSpread(RValue& result, BRObjectBase* self, BRObjectBase* other, int32_t argc, RValue* args);
void F_FontEnableEffects(RValue& result, BRObjectBase* self, BRObjectBase* other, int32_t argc, RValue* args);
