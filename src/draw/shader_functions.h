// The shader built-ins (shader_set and its siblings, texture_set_stage and the texel sizes),
// registered at the start of the Shaders group, and the typed entries compiled code calls.
#pragma once

#include <cstdint>

struct RValue;

// Registers the eighteen built-ins in their order.
void ShaderFunctions_Register();

// Typed entries: each behaves as its built-in, without argument-count checks (a call without a
// handle does nothing). The uniform setters take the argument count and the values: the handle,
// then 1 to 4 numbers (values past the fourth unused; ShaderSetUniformI truncates them).
void ShaderSet(int32_t index); // -1 resets
void ShaderReset();
void ShaderSetUniformF(int32_t argc, const RValue* args);
void ShaderSetUniformI(int32_t argc, const RValue* args);
