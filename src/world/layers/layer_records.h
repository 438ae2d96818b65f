// Room layers and layer elements: the records with their fresh values.
//
// A room (definition or running room) keeps its layers in one list: the UI layers (kinds 2 and 4)
// first, by ascending depth, then the room layers (kind 1), by ascending depth; among equal depths
// the older layer comes first. The room drawing walks the list from its end, so the last layer is
// drawn first. A layer keeps its elements in drawing order:
//   - on a room layer: the instance elements of instances not in the room's deactivated list, then
//     the other elements (newest first), then the instance elements of deactivated-list instances;
//   - on a UI layer: by descending order key, a newcomer after the keys equal to its own.
// Records come from per-type pools (layer_pools.h) and go back to them with these fresh values.
// An element waiting for a deferred removal carries LAYER_ELEMENT_REMOVAL_PENDING in its type word,
// so a comparison of the whole word with a type number no longer recognises it.
#pragma once

#include <cstdint>

#include "runtime/value.h"

class CInstance;
class IBuffer;
class Layer_GCProxy;
struct LayerElement;

enum RoomLayerKind : int32_t {
    LAYER_KIND_ROOM = 1,
    LAYER_KIND_UI = 2,        // a UI layer drawn in room space
    LAYER_KIND_SCREEN_UI = 4, // a UI layer drawn in screen space
};

enum LayerElementType : uint32_t {
    LAYER_ELEMENT_BACKGROUND = 1,
    LAYER_ELEMENT_INSTANCE = 2,
    LAYER_ELEMENT_TILELIST = 3, // legacy tiles
    LAYER_ELEMENT_SPRITE = 4,
    LAYER_ELEMENT_TILEMAP = 5,
    LAYER_ELEMENT_PARTICLE = 6,
    LAYER_ELEMENT_TILE = 7,
    LAYER_ELEMENT_SEQUENCE = 8,
    LAYER_ELEMENT_TEXT = 9,
};
constexpr uint32_t LAYER_ELEMENT_TYPE_COUNT = 9;
constexpr uint32_t LAYER_ELEMENT_TYPE_MASK = 0xFFFF;
constexpr uint32_t LAYER_ELEMENT_REMOVAL_PENDING = 0x10000;

// One effect parameter of the room data: values of one kind.
enum LayerEffectValueKind : int32_t {
    LAYER_EFFECT_FLOATS = 1,
    LAYER_EFFECT_INTS = 2,
    LAYER_EFFECT_BYTES = 3,
    LAYER_EFFECT_STRINGS = 4,
};
struct LayerEffectParam {
    char* name = nullptr; // owned
    int32_t kind = 0;
    int32_t count = 0;
    void* values = nullptr; // count x 4 bytes (floats, ints), count bytes, or count owned strings
};
// A layer's effect as the room data describes it.
struct LayerEffectInfo {
    char* type = nullptr; // owned
    int32_t paramCount = 0;
    LayerEffectParam* params = nullptr; // owned, paramCount records
    bool singleLayerOnly = true;        // false for the effect of an effect layer
};
// A deep copy (null for null); the free takes every owned part.
LayerEffectInfo* LayerEffectInfo_Copy(const LayerEffectInfo* info);
void LayerEffectInfo_Free(LayerEffectInfo* info);

struct RoomLayer {
    RoomLayer(); // the fresh values

    int32_t id = -1;
    int32_t depth = 0;
    float xoffset = 0, yoffset = 0;
    float hspeed = 0, vspeed = 0; // added to the offsets every step
    bool visible = true;
    bool deleting = false;                 // set while Layer_DestroyLayer empties the layer
    int32_t savedViewport[4] = {};         // x, y, width, height before a kind-2 UI layer is drawn
    float savedCameraView[4] = {};         // the active camera's view at the same time
    bool automatic = false;                // made by the runner for a depth; destroyed once empty
    int32_t kind = LAYER_KIND_ROOM;        // RoomLayerKind
    const char* name = nullptr;            // owned unless it lies inside the data file
    RValue beginScript;                    // the number -1, a script index or a method
    RValue endScript;                      // the number -1, a script index or a method
    bool effectEnabled = true;             // applied by the room drawing
    bool effectToBeEnabled = true;         // what layer_enable_fx sets
    RValue effect;                         // an effect struct, or undefined
    LayerEffectInfo* effectInfo = nullptr; // owned
    int32_t shaderID = -1;
    LayerElement* first = nullptr; // elements in drawing order
    LayerElement* last = nullptr;
    int32_t elementCount = 0;
    RoomLayer* next = nullptr; // the room's layer list (and the pool's free list)
    RoomLayer* prev = nullptr;
    Layer_GCProxy* proxy = nullptr; // made by the first struct or method stored in the values above

    bool IsUILayer() const { return kind != LAYER_KIND_ROOM; }
    // The layer's record in a saved game (layer_saved.cpp) -> false when a write failed.
    bool Serialise(IBuffer* buffer) const;

    // Store a script (checked by the script-reference rule under "layer_script_begin" or
    // "layer_script_end") or an effect value (unchecked), making the proxy for a struct or method.
    void SetBeginScript(const RValue* value);
    void SetEndScript(const RValue* value);
    void SetEffect(const RValue* value);
    // A non-struct value reading as an int32 of 0 or more, or a method.
    bool HasBeginScript() const;
    bool HasEndScript() const;
};

// --- elements ------------------------------------------------------------------------------------

// The head of every element.
struct LayerElement {
    uint32_t type;              // LayerElementType in the low 16 bits; LAYER_ELEMENT_REMOVAL_PENDING
    int32_t id = -1;            // unique among all elements of the program
    bool drawFlag = true;       // the layer drawing skips the element while clear
    bool runtimeReady = false;  // its run-time part exists (layer_runtime.h)
    int32_t order = 0;          // order key on UI layers
    const char* name = nullptr; // never owned
    RoomLayer* layer = nullptr; // the layer whose list holds it
    void* uiNode = nullptr;     // the UI-layer node that made and places it
    float* clipRect = nullptr;  // left, top, right, bottom; owned
    LayerElement* next = nullptr;
    LayerElement* prev = nullptr;

    uint32_t Type() const { return type & LAYER_ELEMENT_TYPE_MASK; }

protected:
    explicit LayerElement(uint32_t elementType) : type(elementType) {}
};

struct LayerBackground {
    bool visible;
    bool foreground;
    int32_t sprite_index;
    bool htiled;
    bool vtiled;
    float xscale;
    float yscale;
    bool stretch;
    uint32_t blendColour; // colour in the low 24 bits
    float blendAlpha;
    float image_index;
    float image_speed;
    int32_t speed_type; // 0 frames per second, 1 frames per game frame

    // The background's record in a saved game (layer_saved.cpp) -> false when a write failed.
    bool Serialise(IBuffer* buffer) const;
};

struct LayerBackgroundElement : LayerElement {
    static constexpr uint32_t kType = LAYER_ELEMENT_BACKGROUND;
    LayerBackgroundElement() : LayerElement(kType) {}
    LayerBackground* background = nullptr; // owned; zero-filled by whoever fills the element
};

struct LayerInstanceElement : LayerElement {
    static constexpr uint32_t kType = LAYER_ELEMENT_INSTANCE;
    LayerInstanceElement() : LayerElement(kType) {}
    int32_t inst_id = -1;
    CInstance* instance = nullptr; // attached in a running room only
};

// A legacy tile in the data-file layout (48 bytes).
struct LegacyTileRecord {
    int32_t x, y, sprite, left, top, width, height;
    int32_t depth, id; // not taken by a tile element; a legacy tile's depth and tile id
    float xscale, yscale;
    uint32_t colour; // blend in the low 24 bits, alpha in the top byte
};
static_assert(sizeof(LegacyTileRecord) == 48, "the data file's legacy tile record");

struct LegacyTile {
    float x, y;
    int32_t background, left, top, width, height;
    float depth;
    int32_t tileId;
    float xscale, yscale;
    uint32_t blend; // low 24 bits
    float alpha;
    bool visible;
};
// Converts a record (visible, blend and alpha from the colour word).
LegacyTile LegacyTile_FromRecord(const LegacyTileRecord& record);

constexpr int32_t TILE_BLOCK_SLOTS = 32;
struct TileBlock {
    LegacyTile tiles[TILE_BLOCK_SLOTS];
    int32_t used;
    TileBlock* next;
    TileBlock* prev;
};

// The tile set of a tile list: its records (owned).
struct LegacyTileSet {
    int32_t count = 0;
    LegacyTileRecord* records = nullptr;
};

struct LayerTileListElement : LayerElement {
    static constexpr uint32_t kType = LAYER_ELEMENT_TILELIST;
    LayerTileListElement() : LayerElement(kType) {}
    LegacyTileSet* tileSet = nullptr; // owned
    int32_t tileCount = 0;
    TileBlock* firstBlock = nullptr; // the run-time form, from the block pool
    TileBlock* lastBlock = nullptr;
    int32_t blockCount = 0;
};

struct LayerSpriteElement : LayerElement {
    static constexpr uint32_t kType = LAYER_ELEMENT_SPRITE;
    LayerSpriteElement() : LayerElement(kType) {}
    int32_t sprite_index = -1;
    float headPosition = 0; // within the sprite's sequence
    float headDirection = 1;
    float image_index = 0;
    float image_speed = 1;
    int32_t speed_type = 0;
    float image_xscale = 1, image_yscale = 1;
    float image_angle = 0; // degrees
    uint32_t image_blend = 0xFFFFFFFF;
    float image_alpha = 1;
    float x = 0, y = 0;
    bool tileHorizontally = false, tileVertically = false;
    float tilingRegion[4] = {}; // left, top, width, height
};

struct TilemapElement : LayerElement {
    static constexpr uint32_t kType = LAYER_ELEMENT_TILEMAP;
    TilemapElement() : LayerElement(kType) {}
    int32_t tileset_index = -1;
    int32_t collisionMask = -1;
    float x = 0, y = 0;
    int32_t width = 0, height = 0; // in cells
    float animationFrame = 0;
    // width x height tile words row by row; inside the data file they are still coded (and never
    // freed), elsewhere owned.
    uint32_t* cells = nullptr;
    uint32_t data_mask = 0x7FFFFFFF;

    // Resizes the grid (a size below 1 becomes 1), keeping the overlapping cells; nothing when the
    // size is unchanged. Coded cells must have been decoded first.
    void Resize(int32_t newWidth, int32_t newHeight);
};

struct LayerParticleElement : LayerElement {
    static constexpr uint32_t kType = LAYER_ELEMENT_PARTICLE;
    LayerParticleElement() : LayerElement(kType) {}
    int32_t system = -1; // handle of the running particle system
    int32_t ps = -1;     // the particle system asset shown
    float xscale = 1, yscale = 1;
    float angle = 0;
    uint32_t blend = 0xFFFFFF;
    float alpha = 1;
    float x = 0, y = 0;
};

struct LayerTileElement : LayerElement {
    static constexpr uint32_t kType = LAYER_ELEMENT_TILE;
    LayerTileElement() : LayerElement(kType) {}
    bool visible = false;
    int32_t sprite_index = -1;
    float x = 0, y = 0;
    int32_t width = 0, height = 0; // the region's size
    float image_xscale = 1, image_yscale = 1;
    float image_angle = 0;
    uint32_t image_blend = 0xFFFFFFFF;
    float image_alpha = 1;
    int32_t xo = 0, yo = 0; // the region's left and top
};

struct LayerSequenceElement : LayerElement {
    static constexpr uint32_t kType = LAYER_ELEMENT_SEQUENCE;
    LayerSequenceElement() : LayerElement(kType) {}
    int32_t seq_id = -1;
    int32_t instance = -1; // its running sequence instance
    float image_speed = 1; // the speed scale given to the instance when it starts
    int32_t speedType = 0; // kept from the room data
    float image_xscale = 1, image_yscale = 1;
    float image_angle = 0;
    uint32_t image_blend = 0xFFFFFFFF;
    float image_alpha = 1;
    float x = 0, y = 0;
    float head_position = 0; // given to the instance when it starts
    uint64_t changedMask = 0;
};

struct LayerTextElement : LayerElement {
    static constexpr uint32_t kType = LAYER_ELEMENT_TEXT;
    LayerTextElement() : LayerElement(kType) {}
    float x = 0, y = 0;
    int32_t font_index = -1;
    float xscale = 1, yscale = 1;
    float angle = 0;
    uint32_t blend = 0xFFFFFF;
    float alpha = 1;
    float xorigin = 0, yorigin = 0;
    int32_t origin = 0;
    const char* text = nullptr; // owned unless it lies inside the data file
    uint32_t alignment = 0;     // bits 0..7 h_align, bits 8..15 v_align
    float char_spacing = 0, line_spacing = 0, paragraph_spacing = 0;
    float frame_width = -1, frame_height = -1;
    bool wrap = false;
    int32_t wrap_mode = 0;
};

// A text of the layers (a text element's text, a layer's name): an own copy, new[]-allocated (null
// for null); the free lets go of a copy and leaves a text that lies in the data file.
char* LayerText_Copy(const char* text);
void LayerText_Free(const char* text);

// The element as its type when its whole type word is that type (a pending removal is no match).
template <typename T>
T* LayerElement_As(LayerElement* element) {
    return element && element->type == T::kType ? static_cast<T*>(element) : nullptr;
}
