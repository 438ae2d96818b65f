// Selecting and committing shaders: the pending shader (the one the game asked for), the current
// one (committed: the vertex batch draws with its program, gfx/shader_program.h) and the dirty flag
// that says they differ.
//
// Committing flushes the batch, makes the pending shader current and feeds it the uniforms the
// runner supplies itself: the five matrices, the eight lights and the ambient colour of the light
// table, the lighting switch, fog and alpha test from the render states. Selecting the shader that
// is already pending costs nothing, so scripts may set their shader every draw.
//
// Main thread only.
#pragma once

#include <cstdint>

struct CShader;

// Sets the pending shader without committing: nothing when it is pending already; otherwise dirty
// becomes whether it differs from the current one.
void GR_Shader_SetPending(CShader* shader);
CShader* GR_Shader_Pending();
bool GR_Shader_IsDirty();
// Flushes the batch; the pending shader becomes current (an error text it carries is raised as a
// runtime error, the shader staying current); then the built-in uniforms.
void GR_Shader_CommitPending();
// The pending shader's index, or -1.
int32_t Shader_GetCurrentIndex();

// shader_set and ShaderSet: -1 resets; an index outside the table raises "Illegal shader handle"
// and changes nothing; an empty index keeps the pending shader; then a commit when dirty.
void Shader_Select(int32_t index);
// shader_reset and ShaderReset: flushes the batch, no shader pending, a commit when one is current.
void Shader_ResetSelection();
// Before every uniform write: flushes the batch (its vertices keep the old values) and commits
// when dirty, so the values go to the shader the game selected.
void Shader_PrepareUniformWrite();

// No shader pending or current, nothing dirty (the table is freed).
void ShaderSelection_Clear();
