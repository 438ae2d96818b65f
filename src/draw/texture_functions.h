// The texture, texture-group and tileset built-ins: page sizes and texture coordinates of texture
// values, the global texture scale, preloading and priority, run-time texture groups made from
// image files or buffers with the sprites their style defines (texturegroup_add) and deleted again
// (texturegroup_delete); and the tileset queries the room-layer group registers through
// g_LayerHooks (tileset_get_texture, tileset_get_uvs; filled by Draw_RegisterHooks).
#pragma once

#include <cstdint>

#include "runtime/function_types.h"

struct TPageEntry;

void F_TextureGetWidth(RValue& result, BRObjectBase* self, BRObjectBase* other, int32_t argc, RValue* args);
void F_TextureGetHeight(RValue& result, BRObjectBase* self, BRObjectBase* other, int32_t argc, RValue* args);
void F_TexturePreload(RValue& result, BRObjectBase* self, BRObjectBase* other, int32_t argc, RValue* args);
void F_TextureSetPriority(RValue& result, BRObjectBase* self, BRObjectBase* other, int32_t argc,
                          RValue* args);
void F_TextureGlobalScale(RValue& result, BRObjectBase* self, BRObjectBase* other, int32_t argc,
                          RValue* args);
void F_TextureGetUVs(RValue& result, BRObjectBase* self, BRObjectBase* other, int32_t argc, RValue* args);
void F_TextureGroupAdd(RValue& result, BRObjectBase* self, BRObjectBase* other, int32_t argc, RValue* args);
void F_TextureGroupDelete(RValue& result, BRObjectBase* self, BRObjectBase* other, int32_t argc,
                          RValue* args);
void F_TilesetGetTexture(RValue& result, BRObjectBase* self, BRObjectBase* other, int32_t argc, RValue* args);
void F_TilesetGetUVs(RValue& result, BRObjectBase* self, BRObjectBase* other, int32_t argc, RValue* args);

// The eight texture coordinates of an entry on its page (the page loaded with its whole group):
// left, top, right, bottom as shares of the texture created for the page, then the target x and y
// and the target size as a share of the bounding size; [0, 0, 1, 1, 0, 0, 1, 1] without an entry
// or a page.
void Texture_EntryUVs(const TPageEntry* entry, float out[8]);
