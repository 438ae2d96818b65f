// The room drawn layer by layer: the Draw walk, the event walks (Draw Begin, Draw End, the GUI
// events, Post-Draw) and the Pre-Draw walk the frame draw calls, with what every walk does around a
// layer (view state of kind-2 UI layers, effect hooks, shader, begin and end scripts, draw depth),
// and the drawing of background, instance, tile list, sprite, tilemap, particle-system and tile
// elements.
//
// The room's layer list holds the deepest layer last (world/layers/layer_records.h), so the walks go
// from its end to its start. A layer mask is a set of layer kinds (1 room, 2 UI in room space, 4 UI
// in screen space). Main thread only.
#pragma once

#include <cstdint>

class CInstance;
struct LayerBackgroundElement;
struct RValue;
struct RoomLayer;

// What the layer drawing asks of the subsystems above it; filled at start-up by their hook
// registration. A null field does nothing.
struct LayerDrawHooks {
    // Draws a running particle system (every emitter's particles in that blend colour and alpha,
    // under the system's own matrix) when it exists and draws automatically (motion).
    void (*particleSystemDraw)(int32_t handle, uint32_t blend, float alpha) = nullptr;
};
extern LayerDrawHooks g_LayerDrawHooks;

// The Draw walk over the current room's visible layers of the mask, culling against g_ViewCullRect.
void Layer_DrawLayers(int32_t mask);
// Runs draw event (type, subtype) on the instances of the visible layers of the mask; rect (left,
// top, right, bottom) becomes the culling rectangle first.
void Layer_PerformDrawEvent(const float rect[4], int32_t type, int32_t subtype, int32_t mask);
// The Pre-Draw walk over every visible layer; with clearFirst the target is cleared to the window
// colour (depth 1, stencil 0) just before the first instance receives the event -> whether it was.
bool Layer_PerformPreDraw(const float rect[4], int32_t type, int32_t subtype, bool clearFirst);

// Calls the method `name` ("layer_begin" or "layer_end") of the layer's enabled effect instance with
// the layer id as its argument.
void Layer_CallEffectHook(const RoomLayer* layer, const char* name, int32_t type, int32_t subtype);
// Runs a layer's begin or end script: a method with no arguments, else a script index (-1: none) on
// the layer script instance, which carries the layer id while it runs.
void Layer_RunScript(int32_t layerId, const RValue& script, int32_t type, int32_t subtype);
// Selects a layer's shader as shader_set does (nothing for -1); the reset after the layer is
// shader_reset's.
void Layer_SetShader(int32_t shader);
void Layer_ResetShader();
// Draws a background element of the layer.
void Layer_DrawBackground(const RoomLayer* layer, const LayerBackgroundElement* element);
