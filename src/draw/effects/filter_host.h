// FilterHost: the host of a filter effect (object kind 21, class "FilterHost", prototype
// "FilterHostPrototype"): the shader it runs, the uniform handles it feeds, and its methods
// "cleanup", "step", "layer_begin", "layer_end", "room_start", "room_end" and "@@Dispose@@".
//
// A filter runs its shader over everything drawn into the target so far when its layer ends; with
// "txAffectsSingleLayerOnly" its layer draws into a temporary surface instead, which the shader then
// composites with premultiplied alpha.
#pragma once

#include <cstdint>
#include <vector>

#include "gfx/matrix.h"
#include "runtime/object_base.h"

struct EffectType;

class FilterHost : public BRObjectBase {
public:
    // Registers the object (kind 21), makes its methods and looks up the handles in the shader.
    FilterHost(int32_t shader, const EffectType* type);

    // The uniforms the runner feeds every filter shader.
    enum Uniform { U_VTIME, U_PTIME, U_DIMENSIONS, U_TEXEL_SIZE, U_CAM_OFFSET, U_PREMULTIPLY, U_COUNT };

    // The methods' work (their function objects call these on the host).
    void StepTime();
    void LayerBegin();
    void LayerEnd();

    int32_t m_shader; // the shader asset's index
    const EffectType* m_type;
    int32_t m_tempSurface = -1;
    int64_t m_firstStepTime = -1;
    int64_t m_elapsed = 0; // microseconds
    int32_t m_uniforms[U_COUNT];
    // Per parameter: its uniform (samplers: their stage), and the "%sDimensions" and "%sTexelSize"
    // uniforms of samplers; -1 where none.
    std::vector<int32_t> m_paramHandles, m_dimensionHandles, m_texelHandles;
    // Saved by a single-layer "layer_begin" for its "layer_end".
    Matrix44 m_savedWorld, m_savedView, m_savedProjection;
    int32_t m_savedCamera = -1;

private:
    void SetParameterUniforms();
};

// The value of a time-modulated float: fmod(seconds, p / |v|) / (p / |v|), negated for a negative
// value; the value itself when p is not above 0 or v is 0.
float Filter_TimeModulate(float value, float period, double seconds);
