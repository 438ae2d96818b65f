#include "draw/shader_functions.h"

#include <algorithm>
#include <vector>

#include "draw/shader_select.h"
#include "draw/shader_table.h"
#include "gfx/matrix_set.h"
#include "gfx/shader_asset.h"
#include "gfx/shader_program.h"
#include "gfx/shader_uniforms.h"
#include "gfx/texture_pages.h"
#include "gfx/texture_stages.h"
#include "gfx/texture_value.h"
#include "gfx/vertex_builder.h"
#include "io/buffer.h"
#include "io/buffer_table.h"
#include "runtime/arguments.h"
#include "runtime/array.h"
#include "runtime/conversions.h"
#include "runtime/error_report.h"
#include "runtime/functions/function_registry.h"
#include "runtime/ref_type.h"
#include "runtime/value.h"

namespace {

// ---- Arguments ----

// A shader argument checked against the table ("... invalid reference to (shader) ..." for an index
// outside it) -> the shader, or null for an empty index; false when the index is outside.
bool ShaderArgument(const RValue* args, int i, const CShader** out) {
    const int32_t index = Arg_GetRefIndex(args, i, REFTYPE_SHADER, Shader_Count(), nullptr);
    if (index < 0 || index >= Shader_Count()) return false;
    *out = Shader_Get(index);
    return true;
}

bool IsArray(const RValue& v) {
    return (v.kind & KIND_MASK) == VALUE_ARRAY;
}

// The array argument of the array setters -> its record, or null after "Illegal argument type"
// (not an array) or "Illegal array count" (fewer than `least` elements).
const RValueArray* ArrayArgument(const RValue& v, int32_t least) {
    if (!IsArray(v)) {
        ReportRuntimeError("Illegal argument type");
        return nullptr;
    }
    if (!v.pArray || v.pArray->length < least) {
        ReportRuntimeError("Illegal array count");
        return nullptr;
    }
    return v.pArray;
}

// Handle, then up to four numbers; a built-in reads them with the argument readers (whose errors
// name it), a typed entry converts the values.
void SetUniformValues(int32_t argc, const RValue* args, bool integers, bool builtin) {
    if (argc < 1) return;
    Shader_PrepareUniformWrite();
    const int32_t handle = builtin ? Arg_GetInt32(args, 0) : RValue_ToInt32(&args[0]);
    const int count = std::min(argc - 1, 4);
    double values[4] = {};
    for (int k = 0; k < count; ++k)
        values[k] = builtin ? Arg_GetReal(args, 1 + k) : RValue_ToReal(&args[1 + k]);
    if (integers) {
        Shader_SetUniformI(handle, count, values);
    } else {
        Shader_SetUniformF(handle, count, values);
    }
}

// ---- Texture values ----

// What a script's texture value binds: -1 unbinds; a page index (below the table's slot count)
// binds its page's texture when the page can be used now, and unbinds otherwise (asking for it
// requests its load); any other value must be a texture-page entry the texture table knows, whose
// page's texture is bound when that page can be used now; otherwise nothing happens. A number is
// never read as an entry.
struct TextureTarget {
    enum { Nothing, Unbind, Bind } action = Nothing;
    int32_t page = -1; // the page bound
};
TextureTarget ResolveTexture(intptr_t value) {
    TextureTarget t;
    const TextureValue v = Texture_Resolve(value);
    if (v.kind == TextureValueKind::None) {
        t.action = TextureTarget::Unbind;
    } else if (v.kind == TextureValueKind::Page) {
        t.action = TexturePage_EnsureLoaded(v.page) ? TextureTarget::Bind : TextureTarget::Unbind;
        t.page = t.action == TextureTarget::Bind ? v.page : -1;
    } else if (v.kind == TextureValueKind::Entry && TexturePage_EnsureLoaded(v.page)) {
        t.action = TextureTarget::Bind;
        t.page = v.page;
    }
    return t;
}

// 1 / width (or height) of the page a texture value names; 1.0 for -1 or a page that cannot be
// used now.
double TexelSize(intptr_t value, bool height) {
    const TextureTarget t = ResolveTexture(value);
    const TexturePage* page = t.action == TextureTarget::Bind ? TexturePage_Get(t.page) : nullptr;
    if (!page) return 1.0;
    return height ? page->texelHeight : page->texelWidth;
}

// ---- Built-ins ----

void F_ShaderSet(RValue&, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    if (argc < 1) return;
    // Read without the table check: ShaderSet reports an index outside the table itself.
    ShaderSet(static_cast<int32_t>(RefArg_Check(args, 0, REFTYPE_SHADER)));
}

void F_ShaderGetName(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    const CShader* shader = nullptr;
    if (argc < 1 || !ShaderArgument(args, 0, &shader)) return;
    if (shader) {
        RValue_SetString(&result, shader->name);
    } else {
        RValue_AssignUndefined(&result);
    }
}

void F_ShaderReset(RValue&, BRObjectBase*, BRObjectBase*, int32_t, RValue*) {
    ShaderReset();
}

void F_ShaderCurrent(RValue& result, BRObjectBase*, BRObjectBase*, int32_t, RValue*) {
    const int32_t index = Shader_GetCurrentIndex();
    if (index < 0) {
        RValue_AssignReal(&result, -1);
        return;
    }
    RValue_Release(&result);
    RValue_InitRefValue(&result, REFTYPE_SHADER, index);
}

void F_ShaderGetUniform(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    const CShader* shader = nullptr;
    if (argc < 2 || !ShaderArgument(args, 0, &shader)) return;
    RValue_AssignReal(&result, shader ? Shader_GetUniformIndex(shader, Arg_GetString(args, 1)) : -1);
}

void F_ShaderGetSamplerIndex(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    const CShader* shader = nullptr;
    if (argc < 2 || !ShaderArgument(args, 0, &shader)) return;
    RValue_AssignReal(&result, shader ? Shader_GetSamplerIndex(shader, Arg_GetString(args, 1)) : -1);
}

void F_ShaderSetUniformI(RValue&, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    SetUniformValues(argc, args, true, true);
}

void F_ShaderSetUniformF(RValue&, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    SetUniformValues(argc, args, false, true);
}

void F_ShaderSetUniformIArray(RValue&, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    if (argc < 2) return;
    Shader_PrepareUniformWrite();
    const int32_t handle = Arg_GetInt32(args, 0);
    const RValueArray* array = ArrayArgument(args[1], 1);
    if (!array) return;
    std::vector<int32_t> values(static_cast<size_t>(array->length));
    for (int32_t k = 0; k < array->length; ++k) values[k] = RValue_ToInt32(&array->items[k]);
    Shader_SetUniformIArray(handle, array->length, values.data());
}

void F_ShaderSetUniformFArray(RValue&, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    if (argc < 2) return;
    Shader_PrepareUniformWrite();
    const int32_t handle = Arg_GetInt32(args, 0);
    const RValueArray* array = ArrayArgument(args[1], 1);
    if (!array) return;
    // The data handed over ends in four zero floats after the values.
    std::vector<float> values(static_cast<size_t>(array->length) + 4, 0.0f);
    for (int32_t k = 0; k < array->length; ++k)
        values[k] = static_cast<float>(RValue_ToReal(&array->items[k]));
    Shader_SetUniformFArray(handle, array->length, values.data());
}

void F_ShaderSetUniformFBuffer(RValue&, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    if (argc < 4) return;
    Shader_PrepareUniformWrite();
    const int32_t handle = Arg_GetInt32(args, 0);
    const auto index = static_cast<int32_t>(RefArg_Check(args, 1, REFTYPE_BUFFER));
    IBuffer* buffer = GetIBuffer(index);
    if (!buffer) {
        ReportRuntimeError("Illegal Buffer Index %d", index);
        return;
    }
    const int32_t offset = Arg_GetInt32(args, 2);
    if (offset < 0) {
        ReportRuntimeError("Illegal Buffer Offset %d", offset);
        return;
    }
    const int32_t count = Arg_GetInt32(args, 3);
    // In 64 bits: no count is large enough to wrap the end of what is read back inside the buffer.
    if (count <= 0 || int64_t{offset} + 4 * int64_t{count} > int64_t{buffer->size}) {
        ReportRuntimeError("Illegal Buffer Count %d. Trying to read outside of the buffer.", count);
        return;
    }
    std::vector<float> values(static_cast<size_t>(count));
    RValue peeked;
    RValue_InitReal(&peeked, 0);
    for (int32_t k = 0; k < count; ++k) {
        RValue_AssignReal(&peeked, 0);
        buffer->Peek(offset + 4 * k, BUFFER_F32, &peeked);
        values[k] = static_cast<float>(RValue_AsReal(&peeked));
    }
    RValue_Release(&peeked);
    Shader_SetUniformFArray(handle, count, values.data());
}

void F_ShaderSetUniformMatrix(RValue&, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    if (argc < 1) return;
    Shader_PrepareUniformWrite();
    Matrix44 world;
    GR_GetMatrix(MATRIX_WORLD, &world);
    Shader_SetUniformMatrices(Arg_GetInt32(args, 0), 1, world.m);
}

void F_ShaderSetUniformMatrixArray(RValue&, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    if (argc < 2) return;
    Shader_PrepareUniformWrite();
    const int32_t handle = Arg_GetInt32(args, 0);
    const RValueArray* array = ArrayArgument(args[1], 16);
    if (!array) return;
    const int32_t matrices = array->length / 16;
    std::vector<float> values(static_cast<size_t>(matrices) * 16);
    for (size_t k = 0; k < values.size(); ++k)
        values[k] = static_cast<float>(RValue_ToReal(&array->items[k]));
    Shader_SetUniformMatrices(handle, matrices, values.data());
}

void F_ShaderIsCompiled(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    const CShader* shader = nullptr;
    if (argc < 1 || !ShaderArgument(args, 0, &shader)) return;
    RValue_AssignReal(&result, shader && !shader->errorText ? 1 : 0);
}

void F_ShadersAreSupported(RValue& result, BRObjectBase*, BRObjectBase*, int32_t, RValue*) {
    RValue_AssignReal(&result, 1);
}

void F_TextureSetStage(RValue&, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    if (argc < 2) return;
    const int32_t stage = Arg_GetInt32(args, 0);
    if ((args[1].kind & KIND_MASK) == VALUE_REF) {
        ReportRuntimeError("texture_set_stage argument 2 incorrect type (ref) expecting a Number or Pointer");
        return;
    }
    const intptr_t texture = Arg_GetPtrOrNumber(args, 1);
    // The stage table has 8 entries: any other stage binds nothing.
    if (stage < 0 || stage > 7) return;
    VertexBuilder_Flush();
    const TextureTarget t = ResolveTexture(texture);
    if (t.action == TextureTarget::Unbind) {
        GR_SetTexture(stage, nullptr);
    } else if (t.action == TextureTarget::Bind) {
        const TexturePage* page = TexturePage_Get(t.page);
        GR_SetTexture(stage, page ? page->texture : nullptr);
    }
}

void F_TextureGetTexelWidth(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    if (argc < 1) return;
    RValue_AssignReal(&result, TexelSize(Arg_GetPtrOrNumber(args, 0), false));
}

void F_TextureGetTexelHeight(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    if (argc < 1) return;
    RValue_AssignReal(&result, TexelSize(Arg_GetPtrOrNumber(args, 0), true));
}

} // namespace

void ShaderFunctions_Register() {
    Function_Add("shader_set", F_ShaderSet, 1, true);
    Function_Add("shader_get_name", F_ShaderGetName, 1, true);
    Function_Add("shader_reset", F_ShaderReset, 1, true);
    Function_Add("shader_current", F_ShaderCurrent, 0, true);
    Function_Add("shader_get_uniform", F_ShaderGetUniform, 2, true);
    Function_Add("shader_get_sampler_index", F_ShaderGetSamplerIndex, 2, true);
    Function_Add("shader_set_uniform_i", F_ShaderSetUniformI, -1, true);
    Function_Add("shader_set_uniform_i_array", F_ShaderSetUniformIArray, 2, true);
    Function_Add("shader_set_uniform_f", F_ShaderSetUniformF, -1, true);
    Function_Add("shader_set_uniform_f_array", F_ShaderSetUniformFArray, 2, true);
    Function_Add("shader_set_uniform_f_buffer", F_ShaderSetUniformFBuffer, 4, true);
    Function_Add("shader_set_uniform_matrix", F_ShaderSetUniformMatrix, 1, true);
    Function_Add("shader_set_uniform_matrix_array", F_ShaderSetUniformMatrixArray, 2, true);
    Function_Add("shader_is_compiled", F_ShaderIsCompiled, 1, true);
    Function_Add("shaders_are_supported", F_ShadersAreSupported, 0, true);
    Function_Add("texture_set_stage", F_TextureSetStage, 2, true);
    Function_Add("texture_get_texel_width", F_TextureGetTexelWidth, 1, true);
    Function_Add("texture_get_texel_height", F_TextureGetTexelHeight, 1, true);
}

// ---- Typed entries ----

void ShaderSet(int32_t index) {
    Shader_Select(index);
}

void ShaderReset() {
    Shader_ResetSelection();
}

void ShaderSetUniformF(int32_t argc, const RValue* args) {
    SetUniformValues(argc, args, false, false);
}

void ShaderSetUniformI(int32_t argc, const RValue* args) {
    SetUniformValues(argc, args, true, false);
}
