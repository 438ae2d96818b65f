// The device-state cache: turns the numbered render and sampler states into device state objects
// and feeds the built-in shaders their constant buffers (matrices, fog and lighting switches,
// lights, alpha test and fog colour).
//
// The render-state manager writes changed values here one by one; the cache only records them and
// marks their group dirty. Just before a draw the vertex batch calls D3DStateCache_Apply, which
// rebuilds each dirty group once however many of its values changed.
#pragma once

#include <cstdint>

// Dirty groups.
inline constexpr uint32_t kStateMatrices = 0x1; // vertex constant buffer 0
inline constexpr uint32_t kStateBlend = 0x2;
inline constexpr uint32_t kStateDepthStencil = 0x4;
inline constexpr uint32_t kStateRasterizer = 0x8;
inline constexpr uint32_t kStateSampler0 = 0x10;         // << stage
inline constexpr uint32_t kStatePixelMaterial = 0x1000;  // pixel constant buffer 0
inline constexpr uint32_t kStateVertexMaterial = 0x2000; // vertex constant buffer 1
inline constexpr uint32_t kStateLights = 0x4000;         // vertex constant buffer 2
inline constexpr uint32_t kStateBuiltinBuffers =
    kStateMatrices | kStatePixelMaterial | kStateVertexMaterial | kStateLights;

// Stores a render state (1..37) by its number and flags its group; numbers without a device
// effect (0, 3, 11, 14, 16, 19, 20, 22, 23, 33) do nothing.
void D3DStateCache_SetRenderState(int n, uint32_t value);
// Stores a sampler state (kinds 0..8; 9 is not cached); flags the stage only while a texture is
// bound to it.
void D3DStateCache_SetSamplerState(int stage, int kind, uint32_t value);
// Rebuilds and binds what is dirty. The built-in constant buffers only while the built-in shaders
// draw; otherwise they stay flagged for when they return.
void D3DStateCache_Apply(bool builtinShaders);
// Start-up values, every group but the matrices and lights flagged.
void D3DStateCache_Reset();
// Copies all cached render and sampler values, and puts them back (flagging every group but the
// matrices and lights).
void D3DStateCache_Save();
void D3DStateCache_Restore();
// Releases every device object (device loss, shut-down); the next apply remakes what is flagged.
void D3DStateCache_Release();

void D3DStateCache_MarkDirty(uint32_t groups);
uint32_t D3DStateCache_DirtyFlags();
// Mirrors the vertex batch reads to choose its shaders.
bool D3DStateCache_LightingEnabled();
bool D3DStateCache_FogEnabled();
bool D3DStateCache_AlphaTestEnabled();

// The fixed-function light table: 8 lights and an ambient colour. Colours are 0xBBGGRR.
void Light_DefineDirection(int light, float x, float y, float z, uint32_t colour);
void Light_DefinePoint(int light, float x, float y, float z, float range, uint32_t colour);
void Light_Enable(int light, bool on);
void Light_SetAmbient(uint32_t colour);
