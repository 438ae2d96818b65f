// The layer, tile and tilemap built-ins that the layer table registers (layer_builtins.cpp), by
// the file that holds them. Each has the built-in signature.
#pragma once

#include <cstdint>

#include "runtime/function_types.h"

struct RValue;
class BRObjectBase;

#define LAYER_BUILTIN_FUNCTION(name)                                                                         \
    void name(RValue& result, BRObjectBase* self, BRObjectBase* other, int32_t argc, RValue* args);

// --- layers (layer_functions.cpp)
LAYER_BUILTIN_FUNCTION(F_LayerCreate)
LAYER_BUILTIN_FUNCTION(F_LayerDestroy)
LAYER_BUILTIN_FUNCTION(F_LayerExists)
LAYER_BUILTIN_FUNCTION(F_LayerGetId)
LAYER_BUILTIN_FUNCTION(F_LayerGetIdAtDepth)
LAYER_BUILTIN_FUNCTION(F_LayerGetAll)
LAYER_BUILTIN_FUNCTION(F_LayerGetName)
LAYER_BUILTIN_FUNCTION(F_LayerGetType)
LAYER_BUILTIN_FUNCTION(F_LayerDepth)
LAYER_BUILTIN_FUNCTION(F_LayerGetDepth)
LAYER_BUILTIN_FUNCTION(F_LayerX)
LAYER_BUILTIN_FUNCTION(F_LayerY)
LAYER_BUILTIN_FUNCTION(F_LayerGetX)
LAYER_BUILTIN_FUNCTION(F_LayerGetY)
LAYER_BUILTIN_FUNCTION(F_LayerHSpeed)
LAYER_BUILTIN_FUNCTION(F_LayerVSpeed)
LAYER_BUILTIN_FUNCTION(F_LayerGetHSpeed)
LAYER_BUILTIN_FUNCTION(F_LayerGetVSpeed)
LAYER_BUILTIN_FUNCTION(F_LayerSetVisible)
LAYER_BUILTIN_FUNCTION(F_LayerGetVisible)
LAYER_BUILTIN_FUNCTION(F_LayerShader)
LAYER_BUILTIN_FUNCTION(F_LayerGetShader)
LAYER_BUILTIN_FUNCTION(F_LayerScriptBegin)
LAYER_BUILTIN_FUNCTION(F_LayerScriptEnd)
LAYER_BUILTIN_FUNCTION(F_LayerGetScriptBegin)
LAYER_BUILTIN_FUNCTION(F_LayerGetScriptEnd)
LAYER_BUILTIN_FUNCTION(F_LayerSetTargetRoom)
LAYER_BUILTIN_FUNCTION(F_LayerResetTargetRoom)
LAYER_BUILTIN_FUNCTION(F_LayerGetTargetRoom)
LAYER_BUILTIN_FUNCTION(F_LayerForceDrawDepth)
LAYER_BUILTIN_FUNCTION(F_LayerIsDrawDepthForced)
LAYER_BUILTIN_FUNCTION(F_LayerGetForcedDepth)
LAYER_BUILTIN_FUNCTION(F_LayerGetFlexpanelNode)

// --- tile words and tilemaps (tilemap_functions.cpp)
LAYER_BUILTIN_FUNCTION(F_TileSetEmpty)
LAYER_BUILTIN_FUNCTION(F_TileSetIndex)
LAYER_BUILTIN_FUNCTION(F_TileSetMirror)
LAYER_BUILTIN_FUNCTION(F_TileSetFlip)
LAYER_BUILTIN_FUNCTION(F_TileSetRotate)
LAYER_BUILTIN_FUNCTION(F_TileGetEmpty)
LAYER_BUILTIN_FUNCTION(F_TileGetIndex)
LAYER_BUILTIN_FUNCTION(F_TileGetMirror)
LAYER_BUILTIN_FUNCTION(F_TileGetFlip)
LAYER_BUILTIN_FUNCTION(F_TileGetRotate)
LAYER_BUILTIN_FUNCTION(F_LayerTilemapCreate)
LAYER_BUILTIN_FUNCTION(F_LayerTilemapDestroy)
LAYER_BUILTIN_FUNCTION(F_LayerTilemapExists)
LAYER_BUILTIN_FUNCTION(F_LayerTilemapGetId)
LAYER_BUILTIN_FUNCTION(F_LayerTilemapGetColmask)
LAYER_BUILTIN_FUNCTION(F_LayerTilemapSetColmask)
LAYER_BUILTIN_FUNCTION(F_TilemapTileset)
LAYER_BUILTIN_FUNCTION(F_TilemapGetTileset)
LAYER_BUILTIN_FUNCTION(F_TilemapX)
LAYER_BUILTIN_FUNCTION(F_TilemapY)
LAYER_BUILTIN_FUNCTION(F_TilemapGetX)
LAYER_BUILTIN_FUNCTION(F_TilemapGetY)
LAYER_BUILTIN_FUNCTION(F_TilemapGetWidth)
LAYER_BUILTIN_FUNCTION(F_TilemapGetHeight)
LAYER_BUILTIN_FUNCTION(F_TilemapSetWidth)
LAYER_BUILTIN_FUNCTION(F_TilemapSetHeight)
LAYER_BUILTIN_FUNCTION(F_TilemapGetTileWidth)
LAYER_BUILTIN_FUNCTION(F_TilemapGetTileHeight)
LAYER_BUILTIN_FUNCTION(F_TilemapGetFrame)
LAYER_BUILTIN_FUNCTION(F_TilemapGetMask)
LAYER_BUILTIN_FUNCTION(F_TilemapSetMask)
LAYER_BUILTIN_FUNCTION(F_TilemapGetGlobalMask)
LAYER_BUILTIN_FUNCTION(F_TilemapSetGlobalMask)
LAYER_BUILTIN_FUNCTION(F_TilemapGet)
LAYER_BUILTIN_FUNCTION(F_TilemapSet)
LAYER_BUILTIN_FUNCTION(F_TilemapGetAtPixel)
LAYER_BUILTIN_FUNCTION(F_TilemapSetAtPixel)
LAYER_BUILTIN_FUNCTION(F_TilemapGetCellXAtPixel)
LAYER_BUILTIN_FUNCTION(F_TilemapGetCellYAtPixel)
LAYER_BUILTIN_FUNCTION(F_TilemapClear)

// --- elements, instances on layers and tile drawing (layer_element_functions.cpp)
LAYER_BUILTIN_FUNCTION(F_LayerElementMove)
LAYER_BUILTIN_FUNCTION(F_LayerGetElementLayer)
LAYER_BUILTIN_FUNCTION(F_LayerGetElementType)
LAYER_BUILTIN_FUNCTION(F_LayerGetAllElements)
LAYER_BUILTIN_FUNCTION(F_LayerAddInstance)
LAYER_BUILTIN_FUNCTION(F_LayerHasInstance)
LAYER_BUILTIN_FUNCTION(F_LayerDestroyInstances)
LAYER_BUILTIN_FUNCTION(F_LayerInstanceGetInstance)
LAYER_BUILTIN_FUNCTION(F_InstanceDeactivateLayer)
LAYER_BUILTIN_FUNCTION(F_InstanceActivateLayer)
LAYER_BUILTIN_FUNCTION(F_DrawTile)
LAYER_BUILTIN_FUNCTION(F_DrawTilemap)

#undef LAYER_BUILTIN_FUNCTION

// --- the element families: a member's function and registered count by its name, false when the
// name is not one of the family's (background_, sprite_, text_ and tile_element_functions.cpp)
bool LayerBackground_FindBuiltin(const char* name, BuiltinFunction* function, int32_t* argumentCount);
bool LayerSprite_FindBuiltin(const char* name, BuiltinFunction* function, int32_t* argumentCount);
bool LayerText_FindBuiltin(const char* name, BuiltinFunction* function, int32_t* argumentCount);
bool LayerTile_FindBuiltin(const char* name, BuiltinFunction* function, int32_t* argumentCount);
