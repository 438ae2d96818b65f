// The tilemap built-ins: the tile data word, tilemap elements, their properties and their cells.
//
// A cell is stored as written; the effective mask (the element's mask AND the global tile mask) is
// applied only where a cell is used: the index checks of tilemap_set and tilemap_set_at_pixel, the
// drawing and the collision tests. Cells still lying coded in the data file are decoded before
// any built-in reads, writes or resizes them.
#include <algorithm>
#include <cmath>

#include "gfx/background.h"
#include "gfx/sprite.h"
#include "runtime/arguments.h"
#include "runtime/error_report.h"
#include "runtime/ref_type.h"
#include "world/layers/layer_builtin_functions.h"
#include "world/layers/layer_builtin_rules.h"
#include "world/layers/layer_ids.h"
#include "world/layers/layer_pools.h"
#include "world/layers/layer_removal.h"
#include "world/layers/tilemap.h"
#include "world/room.h"

using namespace layer_builtin;

namespace {

// Words come in as signed 32-bit integers and are used bit for bit.
uint32_t WordArg(const RValue* args, int i) {
    return static_cast<uint32_t>(Arg_GetInt32(args, i));
}
// Word built-ins give the word back as a signed 32-bit value.
void SetWord(RValue& result, uint32_t word) {
    SetReal(result, static_cast<int32_t>(word));
}

TilemapElement* TilemapArg(const RValue* args) {
    return FindElement<TilemapElement>(Layer_GetTargetRoom(), args, 0);
}

uint32_t EffectiveMask(const TilemapElement* e) {
    return e->data_mask & g_TileGlobalMask;
}

// A grid of at most TILEMAP_MAX_CELLS cells; a larger one is reported under the built-in's name and
// nothing is made or changed.
bool GridFits(int32_t width, int32_t height, const char* builtin) {
    if (static_cast<int64_t>(width) * height <= TILEMAP_MAX_CELLS) return true;
    ReportRuntimeError("%s() - a tilemap of %d by %d cells is larger than %d cells", builtin, width, height,
                       static_cast<int32_t>(TILEMAP_MAX_CELLS));
    return false;
}

void SetFlagWord(RValue& result, int32_t argc, RValue* args, uint32_t flag, const char* countText) {
    SetReal(result, -1);
    if (!CountIs(argc, 2, countText)) return;
    const uint32_t word = WordArg(args, 0);
    SetWord(result, Arg_GetFloat(args, 1) > 0.5f ? word | flag : word & ~flag);
}

// The getters set the result to 0 once the count is right.
void GetFlagWord(RValue& result, int32_t argc, RValue* args, uint32_t flag, const char* countText) {
    SetReal(result, -1);
    if (!CountIs(argc, 1, countText)) return;
    SetReal(result, 0);
    SetReal(result, (WordArg(args, 0) & flag) ? 1 : 0);
}

void Resize(RValue& result, int32_t argc, RValue* args, bool width, const char* builtin,
            const char* countText) {
    SetReal(result, -1);
    if (!CountIs(argc, 2, countText)) return;
    TilemapElement* e = TilemapArg(args);
    if (!e) return;
    const int32_t size = Arg_GetInt32(args, 1);
    const int32_t newWidth = width ? size : e->width;
    const int32_t newHeight = width ? e->height : size;
    if (!GridFits(newWidth, newHeight, builtin)) return;
    Tilemap_DecodeCells(e);
    e->Resize(newWidth, newHeight);
}

// The cell of a room position: the map's layer offsets plus its position are its top-left corner,
// tiles are the tileset's; all in single precision. false when the position lies outside.
bool CellAt(const TilemapElement* e, const CBackground* tileset, float x, float y, int32_t* cx, int32_t* cy) {
    const float left = e->x + e->layer->xoffset;
    const float top = e->y + e->layer->yoffset;
    const float w = static_cast<float>(static_cast<int64_t>(tileset->tileWidth) * e->width);
    const float h = static_cast<float>(static_cast<int64_t>(tileset->tileHeight) * e->height);
    const float px = x - left;
    const float py = y - top;
    if (!(px >= 0 && px < w && py >= 0 && py < h)) return false;
    *cx = static_cast<int32_t>(std::floor(px * (1.0f / static_cast<float>(tileset->tileWidth))));
    *cy = static_cast<int32_t>(std::floor(py * (1.0f / static_cast<float>(tileset->tileHeight))));
    return true;
}

// The four position built-ins: the element (with a layer), its cells and its tileset, or a report
// under the built-in's texts -> null.
struct PixelLookup {
    TilemapElement* element;
    const CBackground* tileset;
};
bool LookUpForPixels(const RValue* args, const char* notFound, const char* corrupted, const char* noTileset,
                     PixelLookup* out) {
    TilemapElement* e = TilemapArg(args);
    if (!e || !e->layer) {
        ReportWarning("%s", notFound);
        return false;
    }
    Tilemap_DecodeCells(e);
    if (!e->cells) {
        ReportRuntimeError("%s", corrupted);
        return false;
    }
    const CBackground* tileset = Background_Get(e->tileset_index);
    if (!tileset) {
        ReportRuntimeError("%s", noTileset);
        return false;
    }
    *out = {e, tileset};
    return true;
}

void CellAtPixel(RValue& result, int32_t argc, RValue* args, bool column, const char* countText,
                 const char* notFound, const char* corrupted, const char* noTileset) {
    SetReal(result, -1);
    if (!CountIs(argc, 3, countText)) return;
    PixelLookup map;
    if (!LookUpForPixels(args, notFound, corrupted, noTileset, &map)) return;
    int32_t cx, cy;
    if (CellAt(map.element, map.tileset, Arg_GetFloat(args, 1), Arg_GetFloat(args, 2), &cx, &cy))
        SetReal(result, column ? cx : cy);
}

uint32_t* ClampedCell(TilemapElement* e, int32_t cx, int32_t cy) {
    cx = cx < 0 ? 0 : cx >= e->width ? e->width - 1 : cx;
    cy = cy < 0 ? 0 : cy >= e->height ? e->height - 1 : cy;
    return &e->cells[static_cast<int64_t>(cy) * e->width + cx];
}

} // namespace

// --- the tile data word ------------------------------------------------------------------------------

void F_TileSetEmpty(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    SetReal(result, -1);
    if (!CountIs(argc, 1, "tile_set_empty() - wrong number of arguments")) return;
    SetWord(result, WordArg(args, 0) & ~TILE_INDEX_MASK);
}

void F_TileSetIndex(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    SetReal(result, -1);
    if (!CountIs(argc, 2, "tile_set_index() - wrong number of arguments")) return;
    // The index is not masked: a larger one sets higher bits.
    SetWord(result, (WordArg(args, 0) & ~TILE_INDEX_MASK) | WordArg(args, 1));
}

void F_TileSetMirror(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    SetFlagWord(result, argc, args, TILE_MIRROR, "tile_set_mirror() - wrong number of arguments");
}
void F_TileSetFlip(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    SetFlagWord(result, argc, args, TILE_FLIP, "tile_set_flip() - wrong number of arguments");
}
void F_TileSetRotate(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    SetFlagWord(result, argc, args, TILE_ROTATE, "tile_set_rotate() - wrong number of arguments");
}

void F_TileGetEmpty(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    SetReal(result, -1);
    if (!CountIs(argc, 1, "tilemap_tile_get_empty() - wrong number of arguments")) return;
    SetReal(result, 0);
    SetReal(result, (WordArg(args, 0) & TILE_INDEX_MASK) == 0 ? 1 : 0);
}

void F_TileGetIndex(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    SetReal(result, -1);
    if (!CountIs(argc, 1, "tilemap_tile_get_index() - wrong number of arguments")) return;
    SetReal(result, 0);
    SetReal(result, WordArg(args, 0) & TILE_INDEX_MASK);
}

void F_TileGetMirror(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    GetFlagWord(result, argc, args, TILE_MIRROR, "tilemap_tile_get_mirror() - wrong number of arguments");
}
void F_TileGetFlip(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    GetFlagWord(result, argc, args, TILE_FLIP, "tilemap_tile_get_flip() - wrong number of arguments");
}
void F_TileGetRotate(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    GetFlagWord(result, argc, args, TILE_ROTATE, "tilemap_tile_get_rotate() - wrong number of arguments");
}

// --- tilemap elements -----------------------------------------------------------------------------------

void F_LayerTilemapCreate(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    SetRef(result, REFTYPE_TILEMAP, -1);
    if (!CountIs(argc, 6, "layer_tilemap_create() - wrong number of arguments")) return;
    CRoom* room = Layer_GetTargetRoom();
    RoomLayer* layer = FindLayer(room, args, 0);
    if (!layer) {
        ReportRuntimeError("layer_tilemap_create() - could not find specified layer in current room\n");
        return;
    }
    const int32_t tileset = Arg_GetInt32(args, 3);
    const float x = Arg_GetFloat(args, 1);
    const float y = Arg_GetFloat(args, 2);
    // A negative size holds no cells; a grid too large to index is refused before anything is made.
    const int32_t width = std::max(Arg_GetInt32(args, 4), 0);
    const int32_t height = std::max(Arg_GetInt32(args, 5), 0);
    if (!GridFits(width, height, "layer_tilemap_create")) return;
    auto* e = ElementPool::Take<TilemapElement>();
    e->tileset_index = tileset;
    e->x = x;
    e->y = y;
    e->width = width;
    e->height = height;
    const int64_t count = static_cast<int64_t>(width) * height;
    e->cells = count > 0 ? new uint32_t[static_cast<size_t>(count)]() : nullptr;
    SetRef(result, REFTYPE_TILEMAP, Layer_AddElement(room, layer, e, room == CurrentRoom));
}

void F_LayerTilemapDestroy(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    SetReal(result, -1);
    if (!CountIs(argc, 1, "layer_tilemap_destroy() - wrong number of arguments")) return;
    // Any type: in the current room it is marked and goes between stages, elsewhere at once.
    DestroyElementArg(Layer_GetTargetRoom(), args);
}

void F_LayerTilemapExists(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    SetReal(result, 0);
    if (!CountIs(argc, 2, "layer_tilemap_exists() - wrong number of arguments")) return;
    const RoomLayer* layer = FindLayer(Layer_GetTargetRoom(), args, 0);
    if (!layer) {
        ReportWarning("layer_tilemap_exists() - specified tilemap not found\n");
        return;
    }
    const LayerElement* e = ElementWithId(layer, Arg_GetInt32(args, 1));
    if (e && e->type == LAYER_ELEMENT_TILEMAP) SetReal(result, 1);
}

void F_LayerTilemapGetId(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    SetRef(result, REFTYPE_TILEMAP, -1);
    if (!CountIs(argc, 1, "layer_tilemap_get_id() - wrong number of arguments")) return;
    const RoomLayer* layer = FindLayer(Layer_GetTargetRoom(), args, 0);
    if (!layer) {
        ReportWarning("layer_tilemap_get_id() - specified tilemap not found\n");
        return;
    }
    LayerElement* chosen = ElementNamedLikeLayer(layer, LAYER_ELEMENT_TILEMAP);
    if (!chosen) return;
    Tilemap_DecodeCells(static_cast<TilemapElement*>(chosen));
    SetRef(result, REFTYPE_TILEMAP, chosen->id);
}

// No count check; the id is read as a 64-bit integer and its low 32 bits used.
void F_LayerTilemapGetColmask(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    SetRef(result, REFTYPE_SPRITE, -1);
    if (argc < 1) return;
    CRoom* room = Layer_GetTargetRoom();
    auto* e = LayerElement_As<TilemapElement>(
        room ? Layer_FindElement(room, static_cast<int32_t>(Arg_GetInt64(args, 0))) : nullptr);
    if (!e || !e->layer) return;
    Tilemap_DecodeCells(e);
    if (!e->cells) return;
    if (e->collisionMask >= 0) {
        SetRef(result, REFTYPE_SPRITE, e->collisionMask);
    } else if (const CBackground* tileset = Background_Get(e->tileset_index)) {
        SetRef(result, REFTYPE_SPRITE, tileset->maskSprite);
    }
}

void F_LayerTilemapSetColmask(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    SetReal(result, -1);
    if (argc < 2) return;
    CRoom* room = Layer_GetTargetRoom();
    auto* e = LayerElement_As<TilemapElement>(
        room ? Layer_FindElement(room, static_cast<int32_t>(Arg_GetInt64(args, 0))) : nullptr);
    if (!e || !e->layer) return;
    Tilemap_DecodeCells(e);
    if (!e->cells) return;
    const int32_t sprite = Arg_GetRefIndex(args, 1, REFTYPE_SPRITE, Sprite_Count(), nullptr, true);
    if (sprite < 0 || sprite >= Sprite_Count() || !Sprite_Exists(sprite)) {
        ReportRuntimeError("%s argument %d invalid reference to (%s) - requested %d max is %d",
                           BuiltinFunction_GetName(), 2, RefType_Name(REFTYPE_SPRITE), sprite,
                           Sprite_Count());
        return;
    }
    const CSprite* mask = Sprite_Get(sprite);
    const CBackground* tileset = Background_Get(e->tileset_index);
    const CSprite* standard = tileset ? Sprite_Get(tileset->maskSprite) : nullptr;
    if (!mask || !standard) return;
    if (mask->width != standard->width || mask->height != standard->height) {
        ReportRuntimeError(
            "layer_tilemap_set_colmask size mismatch, expecting %d by %d and received %d by %d\n",
            standard->width, standard->height, mask->width, mask->height);
        return;
    }
    e->collisionMask = sprite;
    SetReal(result, 0);
}

// --- properties ------------------------------------------------------------------------------------------

void F_TilemapTileset(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    SetReal(result, -1);
    if (!CountIs(argc, 2, "tilemap_tileset() - wrong number of arguments")) return;
    if (TilemapElement* e = TilemapArg(args)) e->tileset_index = Arg_GetInt32(args, 1);
}

void F_TilemapGetTileset(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    SetReal(result, -1);
    if (!CountIs(argc, 1, "tilemap_get_tileset() - wrong number of arguments")) return;
    SetRef(result, REFTYPE_TILESET, -1);
    if (const TilemapElement* e = TilemapArg(args)) SetRef(result, REFTYPE_TILESET, e->tileset_index);
}

void F_TilemapX(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    SetReal(result, -1);
    if (!CountIs(argc, 2, "tilemap_x() - wrong number of arguments")) return;
    if (TilemapElement* e = TilemapArg(args)) e->x = Arg_GetFloat(args, 1);
}
void F_TilemapY(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    SetReal(result, -1);
    if (!CountIs(argc, 2, "tilemap_y() - wrong number of arguments")) return;
    if (TilemapElement* e = TilemapArg(args)) e->y = Arg_GetFloat(args, 1);
}
void F_TilemapGetX(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    SetReal(result, -1);
    if (!CountIs(argc, 1, "tilemap_get_x() - wrong number of arguments")) return;
    if (const TilemapElement* e = TilemapArg(args)) SetReal(result, e->x);
}
void F_TilemapGetY(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    SetReal(result, -1);
    if (!CountIs(argc, 1, "tilemap_get_y() - wrong number of arguments")) return;
    if (const TilemapElement* e = TilemapArg(args)) SetReal(result, e->y);
}
void F_TilemapGetWidth(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    SetReal(result, -1);
    if (!CountIs(argc, 1, "tilemap_get_width() - wrong number of arguments")) return;
    if (const TilemapElement* e = TilemapArg(args)) SetReal(result, e->width);
}
void F_TilemapGetHeight(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    SetReal(result, -1);
    if (!CountIs(argc, 1, "tilemap_get_height() - wrong number of arguments")) return;
    if (const TilemapElement* e = TilemapArg(args)) SetReal(result, e->height);
}

void F_TilemapSetWidth(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    Resize(result, argc, args, true, "tilemap_set_width", "tilemap_set_width() - wrong number of arguments");
}
void F_TilemapSetHeight(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    Resize(result, argc, args, false, "tilemap_set_height",
           "tilemap_set_height() - wrong number of arguments");
}

void F_TilemapGetTileWidth(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    SetReal(result, -1);
    if (!CountIs(argc, 1, "tilemap_get_tile_width() - wrong number of arguments")) return;
    const TilemapElement* e = TilemapArg(args);
    if (!e) return;
    const CBackground* tileset = Background_Get(e->tileset_index);
    if (!tileset) {
        ReportRuntimeError("tilemap_get_tile_width() - could not find tileset for this map");
        return;
    }
    SetReal(result, tileset->tileWidth);
}

void F_TilemapGetTileHeight(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    SetReal(result, -1);
    if (!CountIs(argc, 1, "tilemap_get_tile_height() - wrong number of arguments")) return;
    const TilemapElement* e = TilemapArg(args);
    if (!e) return;
    const CBackground* tileset = Background_Get(e->tileset_index);
    if (!tileset) {
        ReportRuntimeError("tilemap_get_tile_height() - could not find tileset for this map");
        return;
    }
    SetReal(result, tileset->tileHeight);
}

void F_TilemapGetFrame(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    SetReal(result, -1);
    if (!CountIs(argc, 1, "tilemap_get_frame() - wrong number of arguments")) return;
    const TilemapElement* e = TilemapArg(args);
    if (!e) {
        ReportWarning("tilemap_get_frame() - couldn't find specified tilemap\n");
        return;
    }
    SetReal(result, e->animationFrame);
}

void F_TilemapGetMask(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    SetReal(result, -1);
    if (!CountIs(argc, 1, "tilemap_get_mask() - wrong number of arguments")) return;
    const TilemapElement* e = TilemapArg(args);
    if (!e) {
        ReportWarning("tilemap_get_mask() - couldn't find specified tilemap\n");
        return;
    }
    SetReal(result, e->data_mask);
}

void F_TilemapSetMask(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    SetReal(result, -1);
    if (!CountIs(argc, 2, "tilemap_set_mask() - wrong number of arguments")) return;
    TilemapElement* e = TilemapArg(args);
    if (!e) {
        ReportWarning("tilemap_set_mask() - couldn't find specified tilemap\n");
        return;
    }
    e->data_mask = Arg_GetUInt32(args, 1);
}

// No count check.
void F_TilemapGetGlobalMask(RValue& result, BRObjectBase*, BRObjectBase*, int32_t, RValue*) {
    SetReal(result, g_TileGlobalMask);
}

void F_TilemapSetGlobalMask(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    SetReal(result, -1);
    if (!CountIs(argc, 1, "tilemap_set_global_mask() - wrong number of arguments")) return;
    g_TileGlobalMask = Arg_GetUInt32(args, 0);
}

// --- cells -------------------------------------------------------------------------------------------------

void F_TilemapGet(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    SetReal(result, -1);
    if (!CountIs(argc, 3, "tilemap_get() - wrong number of arguments")) return;
    TilemapElement* e = TilemapArg(args);
    if (!e) {
        ReportWarning("tilemap_get() - couldn't find specified tilemap\n");
        return;
    }
    Tilemap_DecodeCells(e);
    if (!e->cells) {
        ReportRuntimeError("tilemap_get() - tilemap element corrupted");
        return;
    }
    const int32_t cx = Arg_GetInt32(args, 1);
    const int32_t cy = Arg_GetInt32(args, 2);
    if (cx < 0 || cx >= e->width || cy < 0 || cy >= e->height) return;
    SetReal(result, e->cells[static_cast<int64_t>(cy) * e->width + cx]);
}

void F_TilemapSet(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    SetBool(result, false);
    if (!CountIs(argc, 4, "tilemap_set() - wrong number of arguments\n")) return;
    TilemapElement* e = TilemapArg(args);
    if (!e) {
        ReportWarning("tilemap_set() - couldn't find specified tilemap\n");
        return;
    }
    Tilemap_DecodeCells(e);
    if (!e->cells) {
        ReportWarning("tilemap_set() - tilemap is 0 by 0, not setting anything\n");
        return;
    }
    const int32_t cx = Arg_GetInt32(args, 2);
    const int32_t cy = Arg_GetInt32(args, 3);
    if (cx < 0 || cx >= e->width || cy < 0 || cy >= e->height) return;
    const CBackground* tileset = Background_Get(e->tileset_index);
    const uint32_t data = WordArg(args, 1);
    // Without a tileset any word is stored.
    if (tileset && static_cast<int64_t>(data & EffectiveMask(e) & TILE_INDEX_MASK) >= tileset->tileCount) {
        ReportWarning("tilemap_set() - tile index outside tile set size\n");
        return;
    }
    e->cells[static_cast<int64_t>(cy) * e->width + cx] = data;
    SetBool(result, true);
}

void F_TilemapGetAtPixel(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    SetReal(result, -1);
    if (!CountIs(argc, 3, "tilemap_get_at_pixel() - wrong number of arguments")) return;
    PixelLookup map;
    if (!LookUpForPixels(args, "tilemap_get_at_pixel() - couldn't find specified tilemap\n",
                         "tilemap_get_at_pixel() - tilemap element corrupted",
                         "tilemap_get_at_pixel() - could not find tileset for this map", &map))
        return;
    int32_t cx, cy;
    if (!CellAt(map.element, map.tileset, Arg_GetFloat(args, 1), Arg_GetFloat(args, 2), &cx, &cy)) return;
    SetReal(result, *ClampedCell(map.element, cx, cy));
}

void F_TilemapSetAtPixel(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    SetBool(result, false);
    if (!CountIs(argc, 4, "tilemap_set_at_pixel() - wrong number of arguments")) return;
    PixelLookup map;
    if (!LookUpForPixels(args, "tilemap_set_at_pixel() - couldn't find specified tilemap\n",
                         "tilemap_set_at_pixel() - tilemap element corrupted\n",
                         "tilemap_set_at_pixel() - could not find tileset for this map\n", &map))
        return;
    int32_t cx, cy;
    if (!CellAt(map.element, map.tileset, Arg_GetFloat(args, 2), Arg_GetFloat(args, 3), &cx, &cy)) return;
    const uint32_t data = WordArg(args, 1);
    if (static_cast<int64_t>(data & EffectiveMask(map.element) & TILE_INDEX_MASK) >= map.tileset->tileCount) {
        ReportWarning("tilemap_set_at_pixel() - tile index outside tile set count\n");
        return;
    }
    *ClampedCell(map.element, cx, cy) = data;
    SetBool(result, true);
}

void F_TilemapGetCellXAtPixel(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    CellAtPixel(result, argc, args, true, "tilemap_get_cell_x_at_pixel() - wrong number of arguments",
                "tilemap_get_cell_x_at_pixel() - couldn't find specified tilemap\n",
                "tilemap_get_cell_x_at_pixel() - tilemap element corrupted",
                "tilemap_get_cell_x_at_pixel() - could not find tileset for this map");
}

void F_TilemapGetCellYAtPixel(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    CellAtPixel(result, argc, args, false, "tilemap_get_cell_y_at_pixel() - wrong number of arguments",
                "tilemap_get_cell_y_at_pixel() - couldn't find specified tilemap\n",
                "tilemap_get_cell_y_at_pixel() - tilemap element corrupted",
                "tilemap_get_cell_y_at_pixel() - could not find tileset for this map");
}

void F_TilemapClear(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    SetReal(result, -1);
    if (!CountIs(argc, 2, "tilemap_clear() - wrong number of arguments")) return;
    TilemapElement* e = TilemapArg(args);
    if (!e || !e->layer) return;
    Tilemap_DecodeCells(e);
    if (!e->cells) {
        ReportRuntimeError("tilemap_clear() - tilemap element corrupted");
        return;
    }
    const uint32_t data = WordArg(args, 1);
    const int64_t count = static_cast<int64_t>(e->width) * e->height;
    for (int64_t c = 0; c < count; ++c) e->cells[c] = data;
}
