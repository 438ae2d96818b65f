// What the layer code asks of the subsystems above it. Each of them fills its own fields at
// start-up in its hook registration (Draw_RegisterHooks, Sequence_RegisterHooks,
// Motion_RegisterHooks, all run by Runner_RegisterHooks); a field left null answers "none" or does
// nothing, as noted.
#pragma once

#include <cstdint>

#include "runtime/function_types.h"

struct LayerElement;
struct RValue;
class CCamera;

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

    // --- particle systems (motion) ---
    bool (*particleSystemExists)(int32_t handle) = nullptr; // a running system has the handle
    bool (*particleAssetExists)(int32_t asset) = nullptr;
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

    // --- built-ins of other subsystems that the layer table registers at their fixed numbers ---
    // Null: the row waits (reports that it is not available).
    BuiltinFunction tilesetGetTexture = nullptr; // draw
    BuiltinFunction tilesetGetUvs = nullptr;     // draw
    BuiltinFunction tilesetGetName = nullptr;    // builtins
    BuiltinFunction tilesetGetInfo = nullptr;    // builtins
};

extern LayerHooks g_LayerHooks;
