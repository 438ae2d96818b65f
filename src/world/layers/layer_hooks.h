// What the layer code asks of the subsystems above it. Each of them fills its own fields at
// start-up in its hook registration (Draw_RegisterHooks, Sequence_RegisterHooks,
// Motion_RegisterHooks, all run by Runner_RegisterHooks); a field left null answers "none" or does
// nothing, as noted.
#pragma once

#include <cstdint>

#include "runtime/function_types.h"

class BRObjectBase;
class CBackground;
struct LayerElement;
struct RValue;
struct RoomLayer;
struct TilemapElement;
class CCamera;

// The play state of a running sequence instance, as the sequence element built-ins read and change
// it.
struct SequencePlayState {
    int32_t sequence; // the sequence asset played
    float headPosition;
    float lastHeadPosition;
    float headDirection; // +1 or -1
    float speedScale;
    bool paused;
    bool finished;
};

struct LayerHooks {
    // --- drawing (draw) ---
    // Raises "%s :: invalid script reference" for a value that is no number, callable struct or
    // script reference. Null: every value is accepted.
    void (*checkScriptReference)(const RValue* value, const char* builtinName) = nullptr;
    // Whether a value is an effect struct. Null: never.
    bool (*isFXStruct)(const RValue* value) = nullptr;

    // --- sequences (sequence) ---
    // A new sequence instance playing the sequence from the head position at the speed scale ->
    // its id, -1 when none can be made. Null: none can be made.
    int32_t (*sequenceNewInstance)(int32_t sequence, float headPosition, float speedScale) = nullptr;
    // Runs the sequence's event function of the kind (0 create, 1 destroy, 12 clean-up).
    void (*sequenceInstanceEvent)(int32_t instance, int32_t kind) = nullptr;
    void (*sequenceFreeInstance)(int32_t instance) = nullptr;
    // The sprite-frames track a sprite takes its frames from (the first track of the sprite's
    // sequence, when it is one): its keyframe count, 0 when the sprite has none; and keyframe k's
    // key time and length, in frames of the sequence. Null: every sprite plays its own images.
    int32_t (*spriteFramesKeyCount)(int32_t sprite) = nullptr;
    void (*spriteFramesKey)(int32_t sprite, int32_t k, float* key, float* length) = nullptr;
    // The instance's play state -> false when no instance has the index. Null: none has.
    bool (*sequenceGetState)(int32_t instance, SequencePlayState* state) = nullptr;
    // Stores the head, previous head, direction, speed scale and finished flag (not paused).
    void (*sequenceSetState)(int32_t instance, const SequencePlayState* state) = nullptr;
    // Pauses the instance, or plays it on (what its tracks play too).
    void (*sequencePause)(int32_t instance) = nullptr;
    void (*sequencePlay)(int32_t instance) = nullptr;
    // The instance as the struct scripts see, or null.
    BRObjectBase* (*sequenceInstanceStruct)(int32_t instance) = nullptr;
    // The sequence assets: the table's length; an asset as its struct (null when none); its length
    // in frames (false when none); the first asset of a name (-1 when none); the index of an asset
    // passed as a struct (-1 when the object is no sequence). Null: there are no sequences.
    int32_t (*sequenceCount)() = nullptr;
    BRObjectBase* (*sequenceStruct)(int32_t sequence) = nullptr;
    bool (*sequenceLength)(int32_t sequence, float* length) = nullptr;
    int32_t (*sequenceFind)(const char* name) = nullptr;
    int32_t (*sequenceIndexOfStruct)(const BRObjectBase* object) = nullptr;

    // --- particle systems (motion) ---
    bool (*particleSystemExists)(int32_t handle) = nullptr; // a running system has the handle
    bool (*particleAssetExists)(int32_t asset) = nullptr;
    // The asset the running system of the handle was made from; -1 when there is no such system or
    // it came from no asset.
    int32_t (*particleSystemAsset)(int32_t handle) = nullptr;
    // Makes a running system from the asset on the layer for the element under the handle.
    void (*particleInstantiate)(int32_t asset, int32_t layerId, LayerElement* element,
                                int32_t handle) = nullptr;

    // --- the view state of kind-2 UI layers (draw) ---
    void (*getViewport)(int32_t out[4]) = nullptr; // x, y, width, height
    void (*setViewport)(int32_t x, int32_t y, int32_t width, int32_t height) = nullptr;
    int32_t (*currentView)() = nullptr;              // the view being drawn, 0 to 7
    void (*portScale)(float* x, float* y) = nullptr; // the horizontal and vertical port scales
    CCamera* (*activeCamera)() = nullptr;            // the camera being drawn with, or null
    void (*cameraBeginScript)(CCamera* camera) = nullptr;
    void (*cameraEndScript)(CCamera* camera) = nullptr;
    void (*cameraUpdateView)(CCamera* camera) = nullptr; // brings its view matrices up to date
    void (*cameraGetView)(CCamera* camera, float out[4]) = nullptr;
    void (*cameraSetView)(CCamera* camera, float x, float y, float width, float height,
                          float angle) = nullptr;

    // --- tile drawing (draw) ---
    // Draws one tile of the tileset (the word masked by the global tile mask) at a position and
    // depth with the draw colour and alpha. Null: nothing is drawn.
    void (*tileDraw)(const CBackground* tileset, uint32_t word, int32_t frame, float x, float y,
                     float depth) = nullptr;
    // Draws every cell of a tilemap: with a layer at the layer's offsets plus the element's position
    // and the current draw depth, without one at (x, y) and the depth given. Null: nothing is drawn.
    void (*tilemapDraw)(const RoomLayer* layer, const TilemapElement* element, float x, float y,
                        float depth) = nullptr;

    // --- UI layer objects (ui) ---
    // Null, or false: no UI layer object owns the layer, and the built-ins use the layer's own
    // offsets and lay nothing out.
    // The offsets of the UI layer object that owns a UI-kind layer.
    bool (*uiLayerGetOffsets)(const RoomLayer* layer, float* x, float* y) = nullptr;
    // Sets its horizontal (axis 0) or vertical (axis 1) offset; no layout follows.
    bool (*uiLayerSetOffset)(const RoomLayer* layer, int32_t axis, float value) = nullptr;
    // Lays the UI layer object named like the layer (exact compare) out again over its display
    // rectangle: the GUI space for kind 4; the current room's first visible view, or the room, for
    // kind 2.
    void (*uiLayerLayout)(const RoomLayer* layer) = nullptr;
    // The flex-panel node at the root of the UI layer object whose name equals the text exactly.
    bool (*uiLayerRootNode)(const char* name, int32_t* node) = nullptr;
    // The UI-layer node that places an element (LayerElement::uiNode, set only by the UI layers).
    // Null: the element's own fields are used.
    // Lays the UI layer object whose room layer this is out again with its stored rectangle and
    // flag; nothing when there is none.
    void (*uiLayerRelayout)(const RoomLayer* layer) = nullptr;
    // Adds to the x (axis 0) or y (axis 1) offset of the node placing the element.
    void (*uiNodeAddOffset)(LayerElement* element, int32_t axis, float delta) = nullptr;
    // Sets the x (axis 0) or y (axis 1) scale of the text item node placing the element.
    void (*uiNodeSetScale)(LayerElement* element, int32_t axis, float scale) = nullptr;

    // --- built-ins of other subsystems that the layer table registers at their fixed numbers ---
    // Null: the row waits (reports that it is not available).
    BuiltinFunction tilesetGetTexture = nullptr; // draw
    BuiltinFunction tilesetGetUvs = nullptr;     // draw
    BuiltinFunction tilesetGetName = nullptr;    // builtins
    BuiltinFunction tilesetGetInfo = nullptr;    // builtins
};

extern LayerHooks g_LayerHooks;
