// The sprite information built-ins of the graphics table: sprite_get_info, sprite_get_uvs,
// sprite_get_convex_hull and sprite_get_texture.
#pragma once

#include "runtime/function_types.h"

void F_SpriteGetInfo(RValue& result, BRObjectBase* self, BRObjectBase* other, int32_t argc, RValue* args);
void F_SpriteGetUVs(RValue& result, BRObjectBase* self, BRObjectBase* other, int32_t argc, RValue* args);
void F_SpriteGetConvexHull(RValue& result, BRObjectBase* self, BRObjectBase* other, int32_t argc,
                           RValue* args);
void F_SpriteGetTexture(RValue& result, BRObjectBase* self, BRObjectBase* other, int32_t argc, RValue* args);
