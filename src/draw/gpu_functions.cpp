#include "draw/gpu_functions.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

#include "base/console.h"
#include "draw/colour.h"
#include "draw/draw_debug_log.h"
#include "draw/draw_state.h"
#include "draw/light_functions.h"
#include "draw/matrix_functions.h"
#include "gfx/matrix_set.h"
#include "gfx/render_state.h"
#include "gfx/render_targets.h"
#include "gfx/texture_pages.h"
#include "gfx/vertex_builder.h"
#include "io/ds_map.h"
#include "runtime/arguments.h"
#include "runtime/array.h"
#include "runtime/array_values.h"
#include "runtime/conversions.h"
#include "runtime/error_report.h"
#include "runtime/functions/function_registry.h"
#include "runtime/object_base.h"
#include "runtime/object_table.h"
#include "runtime/value.h"

namespace {

using RSM = RenderStateManager;

#define GPU_BUILTIN(name) void name(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args)

bool IsArray(const RValue& v) {
    return (v.kind & KIND_MASK) == VALUE_ARRAY && v.pArray;
}

float BitsToFloat(uint32_t bits) {
    float f;
    memcpy(&f, &bits, 4);
    return f;
}
uint32_t FloatToBits(float f) {
    uint32_t bits;
    memcpy(&bits, &f, 4);
    return bits;
}

// ---- Render states read and written singly ----------------------------------------------------

enum class StateValue : uint8_t {
    Int,      // int32 in, the stored value out
    IntFlag,  // int32 in unchanged, 1 or 0 out
    Bool,     // bool in as 1 or 0, 1 or 0 out
    CmpFunc,  // int32 1..8 in, the stored value out
    StencilOp // int32 1..8 in, the stored value out
};

struct StateRow {
    int state;
    StateValue value;
    const char* getMessage;
    const char* setMessage;
};

// clang-format off
constexpr StateRow kStateRows[] = {
    {RS_ALPHATESTENABLE, StateValue::Bool, "gpu_get_alphatestenable() - shouldn't take any arguments", "gpu_set_alphatestenable() - wrong number of parameters (takes a single true/false parameter)"},
    {RS_ALPHAREF, StateValue::Int, "gpu_get_alphatestref() - shouldn't take any arguments", "gpu_set_alphatestref() - wrong number of parameters (takes a single alpha value (0-255) parameter)"},
    {RS_BLENDENABLE, StateValue::IntFlag, "gpu_get_blendenable() - shouldn't take any arguments", "gpu_set_blendenable() - wrong number of parameters (takes a single true/false parameter)"},
    {RS_ZTESTENABLE, StateValue::IntFlag, "gpu_get_ztestenable() - shouldn't take any arguments", "gpu_set_ztestenable() - wrong number of parameters (takes a single true/false parameter)"},
    {RS_ZWRITEENABLE, StateValue::Bool, "gpu_get_zwriteenable() - shouldn't take any arguments", "gpu_set_zwriteenable() - wrong number of parameters (takes a single true/false parameter)"},
    {RS_ZFUNC, StateValue::Int, "gpu_get_zfunc() - shouldn't take any arguments", "gpu_set_zfunc() - should be passed a single parameter"},
    {RS_CULLMODE, StateValue::Int, "gpu_get_cullmode() - shouldn't take any arguments", "gpu_set_cullmode() - should be passed a single parameter"},
    {RS_STENCILENABLE, StateValue::Bool, "gpu_get_stencil_enable() - shouldn't take any arguments", "gpu_set_stencil_enable() - should be passed a single parameter"},
    {RS_STENCILFUNC, StateValue::CmpFunc, "gpu_get_stencil_func() - shouldn't take any arguments", "gpu_set_stencil_func() - should be given a single parameter"},
    {RS_STENCILREF, StateValue::Int, "gpu_get_stencil_ref() - shouldn't take any arguments", "gpu_set_stencil_ref() - should be given a single parameter"},
    {RS_STENCILREADMASK, StateValue::Int, "gpu_get_stencil_read_mask() - shouldn't take any arguments", "gpu_set_stencil_read_mask() - should be given a single parameter"},
    {RS_STENCILWRITEMASK, StateValue::Int, "gpu_get_stencil_write_mask() - shouldn't take any arguments", "gpu_set_stencil_write_mask() - should be given a single parameter"},
    {RS_STENCILFAIL, StateValue::StencilOp, "gpu_get_stencil_fail() - shouldn't take any arguments", "gpu_set_stencil_fail() - should be passed a single parameter"},
    {RS_STENCILZFAIL, StateValue::StencilOp, "gpu_get_stencil_depth_fail() - shouldn't take any arguments", "gpu_set_stencil_depth_fail() - should be passed a single parameter"},
    {RS_STENCILPASS, StateValue::StencilOp, "gpu_get_stencil_pass() - shouldn't take any arguments", "gpu_set_stencil_pass() - should be passed a single parameter"},
    {RS_SRCBLEND, StateValue::Int, "gpu_get_blendmode_src() - shouldn't take any arguments", nullptr},
    {RS_DESTBLEND, StateValue::Int, "gpu_get_blendmode_dest() - shouldn't take any arguments", nullptr},
    {RS_SRCBLENDALPHA, StateValue::Int, "gpu_get_blendmode_srcalpha() - shouldn't take any arguments", nullptr},
    {RS_DESTBLENDALPHA, StateValue::Int, "gpu_get_blendmode_destalpha() - shouldn't take any arguments", nullptr},
};
// clang-format on
enum StateRowIndex {
    kAlphaTestEnable,
    kAlphaTestRef,
    kBlendEnable,
    kZTestEnable,
    kZWriteEnable,
    kZFunc,
    kCullMode,
    kStencilEnable,
    kStencilFunc,
    kStencilRef,
    kStencilReadMask,
    kStencilWriteMask,
    kStencilFail,
    kStencilDepthFail,
    kStencilPass,
    kBlendSrc,
    kBlendDest,
    kBlendSrcAlpha,
    kBlendDestAlpha,
};

template <int Row>
GPU_BUILTIN(F_StateGet) {
    const StateRow& row = kStateRows[Row];
    RValue_AssignReal(&result, 0);
    if (argc != 0) {
        ReportRuntimeError("%s", row.getMessage);
        return;
    }
    const uint32_t value = RSM::GetRenderState(row.state);
    const bool flag = row.value == StateValue::Bool || row.value == StateValue::IntFlag;
    RValue_AssignReal(&result, flag ? (value != 0 ? 1.0 : 0.0) : double(value));
}

template <int Row>
GPU_BUILTIN(F_StateSet) {
    const StateRow& row = kStateRows[Row];
    RValue_AssignReal(&result, -1);
    if (argc != 1) {
        ReportRuntimeError("%s", row.setMessage);
        return;
    }
    int32_t value;
    if (row.value == StateValue::Bool) {
        value = Arg_GetBool(args, 0) ? 1 : 0;
    } else {
        value = Arg_GetInt32(args, 0);
    }
    if (row.value == StateValue::CmpFunc && (value < 1 || value > 8)) {
        ReportRuntimeError("Invalid argument cmp_func - should be one of the cmpfunc_* constants");
        return;
    }
    if (row.value == StateValue::StencilOp && (value < 1 || value > 8)) {
        ReportRuntimeError("Invalid argument stencil_op - should be one of the stencilop_* constants");
        return;
    }
    RSM::SetRenderState(row.state, static_cast<uint32_t>(value));
}

// ---- Blending ------------------------------------------------------------------------------------

// Script equation values 1..5 <-> stored blend operations.
uint32_t EquationFromScript(int32_t value) {
    switch (value) {
    case 2:
        return 4;
    case 3:
        return 1;
    case 4:
        return 3;
    case 5:
        return 2;
    default:
        return 0;
    }
}
int32_t EquationToScript(uint32_t stored) {
    switch (stored) {
    case 4:
        return 2;
    case 1:
        return 3;
    case 3:
        return 4;
    case 2:
        return 5;
    default:
        return 1;
    }
}

void SetBlendFactors(uint32_t source, uint32_t destination, uint32_t sourceAlpha, uint32_t destinationAlpha,
                     bool separateAlpha) {
    RSM::SetRenderState(RS_SRCBLEND, source);
    RSM::SetRenderState(RS_DESTBLEND, destination);
    RSM::SetRenderState(RS_SRCBLENDALPHA, sourceAlpha);
    RSM::SetRenderState(RS_DESTBLENDALPHA, destinationAlpha);
    RSM::SetRenderState(RS_SEPALPHAENABLE, separateAlpha ? 1 : 0);
}

// Elements of an array argument as int32 values -> false unless it is an array of the length
// (exactly, or at least with atLeast).
bool ReadInts(const RValue& v, int32_t count, bool atLeast, int32_t* out) {
    if (!IsArray(v)) return false;
    const int32_t length = v.pArray->length;
    if (atLeast ? length < count : length != count) return false;
    for (int32_t i = 0; i < count; ++i) out[i] = RValue_ToInt32(&v.pArray->items[i]);
    return true;
}

GPU_BUILTIN(F_GetBlendMode) {
    RValue_AssignReal(&result, -1);
    if (argc != 0) {
        ReportRuntimeError("gpu_get_blendmode() - shouldn't take any arguments");
        return;
    }
    const uint32_t source = RSM::GetRenderState(RS_SRCBLEND), destination = RSM::GetRenderState(RS_DESTBLEND);
    if (source != RSM::GetRenderState(RS_SRCBLENDALPHA) ||
        destination != RSM::GetRenderState(RS_DESTBLENDALPHA))
        return;
    int32_t mode = -1;
    if (source == BLEND_ZERO && destination == BLEND_INVSRCCOLOR) mode = 3;
    if (source == BLEND_SRCALPHA) {
        if (destination == BLEND_ONE) mode = 1;
        if (destination == BLEND_INVSRCCOLOR) mode = 2;
        if (destination == BLEND_INVSRCALPHA) mode = 0;
    }
    RValue_AssignReal(&result, mode);
}

GPU_BUILTIN(F_SetBlendMode) {
    RValue_AssignReal(&result, -1);
    if (argc != 1) {
        ReportRuntimeError("gpu_set_blendmode() - should be passed a single parameter");
        return;
    }
    const int32_t mode = Arg_GetInt32(args, 0);
    uint32_t source = BLEND_SRCALPHA, destination = BLEND_INVSRCALPHA, equation = 0;
    switch (mode) {
    case 1:
        destination = BLEND_ONE;
        break;
    case 2:
        destination = BLEND_INVSRCCOLOR;
        break;
    case 3:
        source = BLEND_ZERO, destination = BLEND_INVSRCCOLOR;
        break;
    case 4:
        source = BLEND_ONE, destination = BLEND_ONE, equation = 3;
        break;
    case 5:
        destination = BLEND_ONE, equation = 2;
        break;
    default:
        break;
    }
    SetBlendFactors(source, destination, source, destination, false);
    RSM::SetRenderState(RS_BLENDOP, equation);
    RSM::SetRenderState(RS_BLENDOPALPHA, equation);
}

GPU_BUILTIN(F_GetBlendModeExt) {
    RValue_AssignReal(&result, -1);
    if (argc != 0) {
        ReportRuntimeError("gpu_get_blendmode_ext() - shouldn't take any arguments");
        return;
    }
    CreateRealArray(&result, 2, double(RSM::GetRenderState(RS_SRCBLEND)),
                    double(RSM::GetRenderState(RS_DESTBLEND)));
}

GPU_BUILTIN(F_GetBlendModeExtSepAlpha) {
    RValue_AssignReal(&result, -1);
    if (argc != 0) {
        ReportRuntimeError("gpu_get_blendmode_ext_sepalpha() - shouldn't take any arguments");
        return;
    }
    CreateRealArray(&result, 4, double(RSM::GetRenderState(RS_SRCBLEND)),
                    double(RSM::GetRenderState(RS_DESTBLEND)), double(RSM::GetRenderState(RS_SRCBLENDALPHA)),
                    double(RSM::GetRenderState(RS_DESTBLENDALPHA)));
}

GPU_BUILTIN(F_SetBlendModeExt) {
    RValue_AssignReal(&result, -1);
    int32_t f[2];
    if (argc == 2) {
        f[0] = Arg_GetInt32(args, 0), f[1] = Arg_GetInt32(args, 1);
    } else if (argc == 1) {
        if (!ReadInts(args[0], 2, true, f)) {
            ReportRuntimeError("gpu_set_blendmode_ext() - invalid array (must be 2 values)");
            return;
        }
    } else {
        ReportRuntimeError("gpu_set_blendmode_ext() - should be passed two parameters");
        return;
    }
    SetBlendFactors(uint32_t(f[0]), uint32_t(f[1]), uint32_t(f[0]), uint32_t(f[1]), false);
}

GPU_BUILTIN(F_SetBlendModeExtSepAlpha) {
    RValue_AssignReal(&result, -1);
    int32_t f[4];
    if (argc == 4) {
        for (int i = 0; i < 4; ++i) f[i] = Arg_GetInt32(args, i);
    } else if (argc == 1) {
        if (!ReadInts(args[0], 4, false, f)) {
            ReportRuntimeError("gpu_set_blendmode_ext_sepalpha() - invalid array (must be 4 values)");
            return;
        }
    } else {
        ReportRuntimeError("gpu_set_blendmode_ext_sepalpha() - should be passed four parameters");
        return;
    }
    SetBlendFactors(uint32_t(f[0]), uint32_t(f[1]), uint32_t(f[2]), uint32_t(f[3]), true);
}

GPU_BUILTIN(F_GetBlendEquation) {
    RValue_AssignReal(&result, 0);
    if (argc != 0) {
        ReportRuntimeError("gpu_get_blendequation() - shouldn't take any arguments");
        return;
    }
    RValue_AssignReal(&result, EquationToScript(RSM::GetRenderState(RS_BLENDOP)));
}

GPU_BUILTIN(F_SetBlendEquation) {
    RValue_AssignReal(&result, -1);
    if (argc != 1) {
        ReportRuntimeError("gpu_set_blendequation() - should be passed a single parameter");
        return;
    }
    const uint32_t equation = EquationFromScript(Arg_GetInt32(args, 0));
    RSM::SetRenderState(RS_BLENDOP, equation);
    RSM::SetRenderState(RS_BLENDOPALPHA, equation);
    RSM::SetRenderState(RS_SEPALPHAENABLE, 0);
}

GPU_BUILTIN(F_GetBlendEquationSepAlpha) {
    RValue_AssignReal(&result, -1);
    if (argc != 0) {
        ReportRuntimeError("gpu_get_blendequation_sepalpha() - shouldn't take any arguments");
        return;
    }
    CreateRealArray(&result, 2, double(EquationToScript(RSM::GetRenderState(RS_BLENDOP))),
                    double(EquationToScript(RSM::GetRenderState(RS_BLENDOPALPHA))));
}

GPU_BUILTIN(F_SetBlendEquationSepAlpha) {
    RValue_AssignReal(&result, -1);
    if (argc != 2) {
        ReportRuntimeError("gpu_set_blendequation_sepalpha() - should be passed two parameters");
        return;
    }
    RSM::SetRenderState(RS_BLENDOP, EquationFromScript(Arg_GetInt32(args, 0)));
    RSM::SetRenderState(RS_BLENDOPALPHA, EquationFromScript(Arg_GetInt32(args, 1)));
    RSM::SetRenderState(RS_SEPALPHAENABLE, 1);
}

// ---- Colour write mask, fog, scissor, depth, sprite culling ------------------------------------

GPU_BUILTIN(F_GetColourWriteEnable) {
    RValue_AssignReal(&result, 0);
    if (argc != 0) {
        ReportRuntimeError("gpu_get_colorwriteenable_r() - shouldn't take any arguments");
        return;
    }
    const uint32_t mask = RSM::GetRenderState(RS_COLORWRITEENABLE);
    CreateRealArray(&result, 4, double(mask & 1), double((mask >> 1) & 1), double((mask >> 2) & 1),
                    double((mask >> 3) & 1));
}

GPU_BUILTIN(F_SetColourWriteEnable) {
    RValue_AssignReal(&result, -1);
    int32_t c[4];
    if (argc == 4) {
        for (int i = 0; i < 4; ++i) c[i] = Arg_GetInt32(args, i);
    } else if (argc == 1) {
        if (!ReadInts(args[0], 4, false, c)) {
            ReportRuntimeError("gpu_set_colourwriteenable() - invalid array (must be 4 values)");
            return;
        }
    } else {
        ReportRuntimeError("gpu_set_colourwriteenable() - should be passed four parameters");
        return;
    }
    const uint32_t mask =
        (c[3] != 0 ? 8u : 0u) | (c[2] != 0 ? 4u : 0u) | (c[1] != 0 ? 2u : 0u) | (c[0] != 0 ? 1u : 0u);
    RSM::SetRenderState(RS_COLORWRITEENABLE, mask);
}

GPU_BUILTIN(F_SetFog) {
    RValue_AssignReal(&result, -1);
    int32_t enable, colour;
    float start, end;
    if (argc == 4) {
        enable = Arg_GetInt32(args, 0), colour = Arg_GetInt32(args, 1);
        start = Arg_GetFloat(args, 2), end = Arg_GetFloat(args, 3);
    } else if (argc == 1 && IsArray(args[0]) && args[0].pArray->length == 4) {
        RValue* items = args[0].pArray->items;
        enable = RValue_ToInt32(&items[0]), colour = RValue_ToInt32(&items[1]);
        start = float(RValue_ToReal(&items[2])), end = float(RValue_ToReal(&items[3]));
    } else if (argc == 1) {
        ReportRuntimeError("gpu_set_fog() - invalid array (must be 4 values)");
        return;
    } else {
        ReportRuntimeError(
            "gpu_set_fog() - wrong number of parameters (parameters are (enable, color, start, end))");
        return;
    }
    RSM::SetRenderState(RS_FOGENABLE, static_cast<uint32_t>(enable));
    if (enable == 0) return; // turning fog off keeps its colour and distances
    RSM::SetRenderState(RS_FOGCOLOR, ColourWithAlpha(static_cast<uint32_t>(colour), 0xFF));
    RSM::SetRenderStateFloat(RS_FOGSTART, start);
    RSM::SetRenderStateFloat(RS_FOGEND, end);
}

GPU_BUILTIN(F_GetFog) {
    CreateRealArray(&result, 4, RSM::GetRenderState(RS_FOGENABLE) != 0 ? 1.0 : 0.0,
                    double(RSM::GetRenderState(RS_FOGCOLOR)), double(RSM::GetRenderStateFloat(RS_FOGSTART)),
                    double(RSM::GetRenderStateFloat(RS_FOGEND)));
}

GPU_BUILTIN(F_SetScissor) {
    RValue_AssignReal(&result, -1);
    VertexBuilder_Flush();
    int32_t r[4];
    if (argc == 1 && (args[0].kind & KIND_MASK) == VALUE_OBJECT && args[0].pObj) {
        static const char* const kKeys[4] = {"x", "y", "w", "h"};
        for (int i = 0; i < 4; ++i) {
            RValue* member = BRObjectBase_FindVarByName(args[0].pObj, kKeys[i]);
            if (!member) return;
            r[i] = RValue_ToInt32(member);
        }
    } else if (argc >= 4) {
        for (int i = 0; i < 4; ++i) r[i] = Arg_GetInt32(args, i);
    } else {
        return;
    }
    GR_SetScissor(r[0], r[1], r[2], r[3]);
}

GPU_BUILTIN(F_GetScissor) {
    int x, y, w, h;
    GR_GetScissor(&x, &y, &w, &h);
    BRObjectBase* o = BRObjectBase_Alloc(OBJECT_DEFAULT_SLOT_COUNT, VALUE_UNSET, OBJECT_KIND_STRUCT);
    RValue_Release(&result);
    RValue_InitUndefined(&result);
    RValue_AssignObject(&result, o);
    SetupStructObject(&result);
    RValue_AssignReal(BRObjectBase_VarByName(o, "x"), x);
    RValue_AssignReal(BRObjectBase_VarByName(o, "y"), y);
    RValue_AssignReal(BRObjectBase_VarByName(o, "w"), w);
    RValue_AssignReal(BRObjectBase_VarByName(o, "h"), h);
}

GPU_BUILTIN(F_SetDepth) {
    RValue_AssignReal(&result, -1);
    if (argc != 1) {
        ReportRuntimeError("gpu_set_depth() - wrong number of parameters (takes a single numeric parameter)");
        return;
    }
    SetCurrentDrawDepthUnclamped(Arg_GetFloat(args, 0));
}

GPU_BUILTIN(F_GetDepth) {
    RValue_AssignReal(&result, 0);
    if (argc != 0) {
        ReportRuntimeError("gpu_get_depth() - shouldn't take any arguments");
        return;
    }
    RValue_AssignReal(&result, GetCurrentDrawDepth());
}

GPU_BUILTIN(F_SetSpriteCull) {
    RValue_AssignReal(&result, -1);
    if (argc != 1) {
        ReportRuntimeError("gpu_set_sprite_cull() - should be given a single parameter");
        return;
    }
    g_SpriteCullOff = !Arg_GetBool(args, 0);
}

GPU_BUILTIN(F_GetSpriteCull) {
    RValue_AssignReal(&result, 0);
    if (argc != 0) {
        ReportRuntimeError("gpu_get_sprite_cull() - shouldn't take any arguments");
        return;
    }
    RValue_AssignReal(&result, g_SpriteCullOff ? 0 : 1);
}

// ---- Texture sampler families ----------------------------------------------------------------------

enum class SamplerValue : uint8_t {
    Filter, // bool: 1 linear, 0 point, into two states; reads 1 when the first is 1
    Repeat, // bool: 0 wrap for true, 1 clamp, into two states; reads 1 when the first is 0
    Int,
    Float,
    Aniso, // int 1..16
};

struct SamplerRow {
    int state, secondState; // secondState -1: one state
    SamplerValue value;
    double getPreset;
    const char* setMessage;
    const char* setExtMessage;
    const char* getMessage;
    const char* getExtMessage;
};

// clang-format off
constexpr SamplerRow kSamplerRows[] = {
    {SS_MAGFILTER, SS_MINFILTER, SamplerValue::Filter, 0, "gpu_set_texfilter() - should be passed a single parameter", "gpu_set_texfilter_ext() - incorrect number of parameters, should be (stage,linear)", "gpu_get_texfilter() - shouldn't take any arguments", "gpu_get_texfilter_ext() - wrong number of arguments - should take stage index"},
    {SS_ADDRESSU, SS_ADDRESSV, SamplerValue::Repeat, 0, "gpu_set_texrepeat() - should be passed a single parameter", "gpu_set_texrepeat_ext() - incorrect number of parameters, should be (stage,repeat)", "gpu_get_texrepeat() - shouldn't take any arguments", "gpu_get_texrepeat_ext() - wrong number of arguments - should take stage index"},
    {SS_MIPFILTER, -1, SamplerValue::Int, -1, "gpu_set_texmipfilter() - should be passed a single parameter", "gpu_set_texmipfilter_ext() - incorrect number of parameters, should be (stage,filter)", "gpu_get_texmipfilter() - shouldn't take any arguments", "gpu_get_texmipfilter_ext() - incorrect number of parameters, should take stage index"},
    {SS_MIPMIP, -1, SamplerValue::Float, -1, "gpu_set_texminmip() - should be passed a single parameter", "gpu_set_texminmip_ext() - incorrect number of parameters, should be (stage,minmip)", "gpu_get_texminmip() - shouldn't take any parameters", "gpu_get_texminmip_ext() - incorrect number of parameters, should take stage index"},
    {SS_MAXMIP, -1, SamplerValue::Float, -1, "gpu_set_texmaxmip() - should be passed a single parameter", "gpu_set_texmaxmip_ext() - incorrect number of parameters, should be (stage,maxmip)", "gpu_get_texmaxmip() - shouldn't take any parameters", "gpu_get_texmaxmip_ext() - should take stage index"},
    {SS_MIPBIAS, -1, SamplerValue::Float, -1, "gpu_set_texmipbias() - should be passed a single parameter", "gpu_set_texmipbias_ext() - incorrect number of parameters, should be (stage,bias)", "gpu_get_texmipbias() - shouldn't take any parameters", "gpu_get_texmipbias_ext() - incorrect number of parameters, should take stage index"},
    {SS_MAXANISO, -1, SamplerValue::Aniso, -1, "gpu_set_texmaxaniso() - should be passed a single parameter", "gpu_set_texmaxaniso_ext() - incorrect number of parameters, should be (stage,maxaniso)", "gpu_get_texmaxaniso() - shouldn't take any parameters", "gpu_get_texmaxaniso_ext() - should take stage index"},
    {SS_MIPENABLE, -1, SamplerValue::Int, -1, "gpu_set_texmipenable() - should be passed a single parameter", "gpu_set_texmipenable_ext() - incorrect number of parameters, should be (stage,mipenable)", "gpu_get_texmipenable() - shouldn't take any parameters", "gpu_get_texmipenable_ext() - should take stage index"},
};
// clang-format on
enum SamplerRowIndex {
    kTexFilter,
    kTexRepeat,
    kTexMipFilter,
    kTexMinMip,
    kTexMaxMip,
    kTexMipBias,
    kTexMaxAniso,
    kTexMipEnable
};

// The argument as the stored word -> false when the value sets nothing (anisotropy outside 1..16).
bool SamplerWord(const SamplerRow& row, const RValue* args, int i, uint32_t* word) {
    switch (row.value) {
    case SamplerValue::Filter:
        *word = Arg_GetBool(args, i) ? 1 : 0;
        return true;
    case SamplerValue::Repeat:
        *word = Arg_GetBool(args, i) ? 0 : 1;
        return true;
    case SamplerValue::Float:
        *word = FloatToBits(Arg_GetFloat(args, i));
        return true;
    case SamplerValue::Aniso: {
        const int32_t value = Arg_GetInt32(args, i);
        if (value < 1 || value > 16) {
            g_pDebugConsole->Output("gpu_set_tex_max_aniso() - value must be between 1 and 16\n");
            return false;
        }
        *word = static_cast<uint32_t>(value);
        return true;
    }
    case SamplerValue::Int:
        break;
    }
    *word = static_cast<uint32_t>(Arg_GetInt32(args, i));
    return true;
}

void SetSampler(const SamplerRow& row, int stage, uint32_t word) {
    RSM::SetSamplerState(stage, row.state, word);
    if (row.secondState >= 0) RSM::SetSamplerState(stage, row.secondState, word);
}

double SamplerResult(const SamplerRow& row, int stage) {
    const uint32_t word = RSM::GetSamplerState(stage, row.state);
    switch (row.value) {
    case SamplerValue::Filter:
        return word == 1 ? 1 : 0;
    case SamplerValue::Repeat:
        return word == 0 ? 1 : 0;
    case SamplerValue::Float:
        return BitsToFloat(word);
    default:
        return word;
    }
}

bool ValidStage(int32_t stage) {
    return stage >= 0 && stage < RSM::kStages;
}

template <int Row>
GPU_BUILTIN(F_TexSet) {
    const SamplerRow& row = kSamplerRows[Row];
    RValue_AssignReal(&result, -1);
    if (argc != 1) {
        ReportRuntimeError("%s", row.setMessage);
        return;
    }
    uint32_t word;
    if (!SamplerWord(row, args, 0, &word)) return;
    for (int stage = 0; stage < RSM::kStages; ++stage) SetSampler(row, stage, word);
}

template <int Row>
GPU_BUILTIN(F_TexSetExt) {
    const SamplerRow& row = kSamplerRows[Row];
    RValue_AssignReal(&result, -1);
    if (argc != 2) {
        ReportRuntimeError("%s", row.setExtMessage);
        return;
    }
    const int32_t stage = Arg_GetInt32(args, 0);
    uint32_t word;
    if (!SamplerWord(row, args, 1, &word) || !ValidStage(stage)) return;
    SetSampler(row, stage, word);
}

template <int Row>
GPU_BUILTIN(F_TexGet) {
    const SamplerRow& row = kSamplerRows[Row];
    RValue_AssignReal(&result, row.getPreset);
    if (argc != 0) {
        ReportRuntimeError("%s", row.getMessage);
        return;
    }
    RValue_AssignReal(&result, SamplerResult(row, 0));
}

template <int Row>
GPU_BUILTIN(F_TexGetExt) {
    const SamplerRow& row = kSamplerRows[Row];
    RValue_AssignReal(&result, row.getPreset);
    if (argc != 1) {
        ReportRuntimeError("%s", row.getExtMessage);
        return;
    }
    const int32_t stage = Arg_GetInt32(args, 0);
    if (ValidStage(stage)) RValue_AssignReal(&result, SamplerResult(row, stage));
}

// ---- State snapshots -------------------------------------------------------------------------------

GPU_BUILTIN(F_PushState) {
    RValue_AssignReal(&result, -1);
    RSM::PushStates();
}

GPU_BUILTIN(F_PopState) {
    RValue_AssignReal(&result, -1);
    RSM::PopStates(true);
}

GPU_BUILTIN(F_GetState) {
    std::lock_guard<Mutex> lock(DsMutex());
    const int32_t map = CreateDsMap(0);
    for (int n = 0; n < RSM::kRenderStates; ++n) {
        const char* key = RenderState_Key(n);
        if (!key) continue;
        const double value =
            RenderState_IsFloat(n) ? double(RSM::GetRenderStateFloat(n)) : double(RSM::GetRenderState(n));
        DsMap_AddRealValue(map, key, value);
    }
    char key[32];
    for (int n = 0; n < RSM::kSamplerStates; ++n) {
        for (int stage = 0; stage < RSM::kStages; ++stage) {
            snprintf(key, sizeof key, "%s%d", SamplerState_Key(n), stage);
            const uint32_t word = RSM::GetSamplerState(stage, n);
            DsMap_AddRealValue(map, key, SamplerState_IsFloat(n) ? double(BitsToFloat(word)) : double(word));
        }
    }
    RValue_AssignReal(&result, map);
}

GPU_BUILTIN(F_SetState) {
    RValue_AssignReal(&result, -1);
    if (argc != 1) {
        ReportRuntimeError("gpu_set_state() - wrong number of arguments - should take ds_map");
        return;
    }
    const int32_t map = Arg_GetInt32(args, 0);
    std::lock_guard<Mutex> lock(DsMutex());
    if (!DsMap_Exists(map)) {
        ReportRuntimeError("gpu_set_state() - ds_map index is invalid");
        return;
    }
    const char* key = nullptr;
    for (int32_t position = 0; RValue* value = DsMap_ValueAt(map, position, &key); ++position) {
        int stage, n;
        if (!RenderState_FindKey(key, &stage, &n)) continue;
        if (stage < 0) {
            if (RenderState_IsFloat(n))
                RSM::SetRenderStateFloat(n, float(RValue_ToReal(value)));
            else
                RSM::SetRenderState(n, static_cast<uint32_t>(RValue_ToInt32(value)));
        } else {
            const uint32_t word = SamplerState_IsFloat(n) ? FloatToBits(float(RValue_ToReal(value)))
                                                          : static_cast<uint32_t>(RValue_ToInt32(value));
            RSM::SetSamplerState(stage, n, word);
        }
    }
}

// ---- Flushing ------------------------------------------------------------------------------------

GPU_BUILTIN(F_DrawFlush) {
    RValue_AssignReal(&result, 0);
    VertexBuilder_Flush();
}

GPU_BUILTIN(F_DrawTextureFlush) {
    RValue_AssignReal(&result, 0);
    VertexBuilder_Flush();
    Texture_FlushAll(false);
    Draw_DebugLog("Flushed all textures");
}

#undef GPU_BUILTIN

struct GpuRow {
    const char* name;
    BuiltinFunction function;
    int32_t argumentCount;
};

// clang-format off
// The GPU names in registration order.
constexpr GpuRow kGpuRows[] = {
    {"gpu_set_sprite_cull", &F_SetSpriteCull, 1},
    {"gpu_set_stencil_enable", &F_StateSet<kStencilEnable>, 1},
    {"gpu_set_stencil_func", &F_StateSet<kStencilFunc>, 1},
    {"gpu_set_stencil_ref", &F_StateSet<kStencilRef>, 1},
    {"gpu_set_stencil_read_mask", &F_StateSet<kStencilReadMask>, 1},
    {"gpu_set_stencil_write_mask", &F_StateSet<kStencilWriteMask>, 1},
    {"gpu_set_stencil_fail", &F_StateSet<kStencilFail>, 1},
    {"gpu_set_stencil_depth_fail", &F_StateSet<kStencilDepthFail>, 1},
    {"gpu_set_stencil_pass", &F_StateSet<kStencilPass>, 1},
    {"gpu_set_blendenable", &F_StateSet<kBlendEnable>, 1},
    {"gpu_set_depth", &F_SetDepth, 1},
    {"gpu_set_ztestenable", &F_StateSet<kZTestEnable>, 1},
    {"gpu_set_zfunc", &F_StateSet<kZFunc>, 1},
    {"gpu_set_zwriteenable", &F_StateSet<kZWriteEnable>, 1},
    {"gpu_set_fog", &F_SetFog, -1},
    {"gpu_set_cullmode", &F_StateSet<kCullMode>, 1},
    {"gpu_set_blendmode", &F_SetBlendMode, 1},
    {"gpu_set_blendmode_ext", &F_SetBlendModeExt, -1},
    {"gpu_set_blendmode_ext_sepalpha", &F_SetBlendModeExtSepAlpha, -1},
    {"gpu_set_blendequation", &F_SetBlendEquation, 1},
    {"gpu_set_blendequation_sepalpha", &F_SetBlendEquationSepAlpha, 2},
    {"gpu_set_colorwriteenable", &F_SetColourWriteEnable, -1},
    {"gpu_set_colourwriteenable", &F_SetColourWriteEnable, -1},
    {"gpu_set_alphatestenable", &F_StateSet<kAlphaTestEnable>, 1},
    {"gpu_set_alphatestref", &F_StateSet<kAlphaTestRef>, 1},
    {"gpu_set_texfilter", &F_TexSet<kTexFilter>, 1},
    {"gpu_set_texfilter_ext", &F_TexSetExt<kTexFilter>, 2},
    {"gpu_set_texrepeat", &F_TexSet<kTexRepeat>, 1},
    {"gpu_set_texrepeat_ext", &F_TexSetExt<kTexRepeat>, 2},
    {"gpu_set_tex_filter", &F_TexSet<kTexFilter>, 1},
    {"gpu_set_tex_filter_ext", &F_TexSetExt<kTexFilter>, 2},
    {"gpu_set_tex_repeat", &F_TexSet<kTexRepeat>, 1},
    {"gpu_set_tex_repeat_ext", &F_TexSetExt<kTexRepeat>, 2},
    {"gpu_set_tex_mip_filter", &F_TexSet<kTexMipFilter>, 1},
    {"gpu_set_tex_mip_filter_ext", &F_TexSetExt<kTexMipFilter>, 2},
    {"gpu_set_tex_mip_bias", &F_TexSet<kTexMipBias>, 1},
    {"gpu_set_tex_mip_bias_ext", &F_TexSetExt<kTexMipBias>, 2},
    {"gpu_set_tex_min_mip", &F_TexSet<kTexMinMip>, 1},
    {"gpu_set_tex_min_mip_ext", &F_TexSetExt<kTexMinMip>, 2},
    {"gpu_set_tex_max_mip", &F_TexSet<kTexMaxMip>, 1},
    {"gpu_set_tex_max_mip_ext", &F_TexSetExt<kTexMaxMip>, 2},
    {"gpu_set_tex_max_aniso", &F_TexSet<kTexMaxAniso>, 1},
    {"gpu_set_tex_max_aniso_ext", &F_TexSetExt<kTexMaxAniso>, 2},
    {"gpu_set_tex_mip_enable", &F_TexSet<kTexMipEnable>, 1},
    {"gpu_set_tex_mip_enable_ext", &F_TexSetExt<kTexMipEnable>, 2},
    {"gpu_get_sprite_cull", &F_GetSpriteCull, 0},
    {"gpu_get_stencil_enable", &F_StateGet<kStencilEnable>, 0},
    {"gpu_get_stencil_func", &F_StateGet<kStencilFunc>, 0},
    {"gpu_get_stencil_ref", &F_StateGet<kStencilRef>, 0},
    {"gpu_get_stencil_read_mask", &F_StateGet<kStencilReadMask>, 0},
    {"gpu_get_stencil_write_mask", &F_StateGet<kStencilWriteMask>, 0},
    {"gpu_get_stencil_fail", &F_StateGet<kStencilFail>, 0},
    {"gpu_get_stencil_depth_fail", &F_StateGet<kStencilDepthFail>, 0},
    {"gpu_get_stencil_pass", &F_StateGet<kStencilPass>, 0},
    {"gpu_get_blendenable", &F_StateGet<kBlendEnable>, 0},
    {"gpu_get_depth", &F_GetDepth, 0},
    {"gpu_get_ztestenable", &F_StateGet<kZTestEnable>, 0},
    {"gpu_get_zfunc", &F_StateGet<kZFunc>, 0},
    {"gpu_get_zwriteenable", &F_StateGet<kZWriteEnable>, 0},
    {"gpu_get_fog", &F_GetFog, 0},
    {"gpu_get_cullmode", &F_StateGet<kCullMode>, 0},
    {"gpu_get_blendmode", &F_GetBlendMode, 0},
    {"gpu_get_blendmode_ext", &F_GetBlendModeExt, 0},
    {"gpu_get_blendmode_ext_sepalpha", &F_GetBlendModeExtSepAlpha, 0},
    {"gpu_get_blendmode_src", &F_StateGet<kBlendSrc>, 0},
    {"gpu_get_blendmode_dest", &F_StateGet<kBlendDest>, 0},
    {"gpu_get_blendmode_srcalpha", &F_StateGet<kBlendSrcAlpha>, 0},
    {"gpu_get_blendmode_destalpha", &F_StateGet<kBlendDestAlpha>, 0},
    {"gpu_get_blendequation", &F_GetBlendEquation, 0},
    {"gpu_get_blendequation_sepalpha", &F_GetBlendEquationSepAlpha, 0},
    {"gpu_get_colorwriteenable", &F_GetColourWriteEnable, 0},
    {"gpu_get_colourwriteenable", &F_GetColourWriteEnable, 0},
    {"gpu_get_alphatestenable", &F_StateGet<kAlphaTestEnable>, 0},
    {"gpu_get_alphatestref", &F_StateGet<kAlphaTestRef>, 0},
    {"gpu_get_texfilter", &F_TexGet<kTexFilter>, 0},
    {"gpu_get_texfilter_ext", &F_TexGetExt<kTexFilter>, 1},
    {"gpu_get_texrepeat", &F_TexGet<kTexRepeat>, 0},
    {"gpu_get_texrepeat_ext", &F_TexGetExt<kTexRepeat>, 1},
    {"gpu_get_tex_filter", &F_TexGet<kTexFilter>, 0},
    {"gpu_get_tex_filter_ext", &F_TexGetExt<kTexFilter>, 1},
    {"gpu_get_tex_repeat", &F_TexGet<kTexRepeat>, 0},
    {"gpu_get_tex_repeat_ext", &F_TexGetExt<kTexRepeat>, 1},
    {"gpu_get_tex_mip_filter", &F_TexGet<kTexMipFilter>, 0},
    {"gpu_get_tex_mip_filter_ext", &F_TexGetExt<kTexMipFilter>, 1},
    {"gpu_get_tex_mip_bias", &F_TexGet<kTexMipBias>, 0},
    {"gpu_get_tex_mip_bias_ext", &F_TexGetExt<kTexMipBias>, 1},
    {"gpu_get_tex_min_mip", &F_TexGet<kTexMinMip>, 0},
    {"gpu_get_tex_min_mip_ext", &F_TexGetExt<kTexMinMip>, 1},
    {"gpu_get_tex_max_mip", &F_TexGet<kTexMaxMip>, 0},
    {"gpu_get_tex_max_mip_ext", &F_TexGetExt<kTexMaxMip>, 1},
    {"gpu_get_tex_max_aniso", &F_TexGet<kTexMaxAniso>, 1},
    {"gpu_get_tex_max_aniso_ext", &F_TexGetExt<kTexMaxAniso>, 2},
    {"gpu_get_tex_mip_enable", &F_TexGet<kTexMipEnable>, 0},
    {"gpu_get_tex_mip_enable_ext", &F_TexGetExt<kTexMipEnable>, 1},
    {"gpu_push_state", &F_PushState, 0},
    {"gpu_pop_state", &F_PopState, 0},
    {"gpu_get_state", &F_GetState, 0},
    {"gpu_set_state", &F_SetState, 1},
    {"gpu_set_scissor", &F_SetScissor, -1},
    {"gpu_get_scissor", &F_GetScissor, 0},
};
// clang-format on
static_assert(sizeof kGpuRows / sizeof kGpuRows[0] == 100);

} // namespace

void GPU_RegisterFunctions() {
    for (const GpuRow& row : kGpuRows) Function_Add(row.name, row.function, row.argumentCount, true);
    MatrixFunctions_Register();
    LightFunctions_Register();
    Function_Add("draw_flush", &F_DrawFlush, 0, true);
    Function_Add("draw_texture_flush", &F_DrawTextureFlush, 0, true);
    MatrixStack_Clear();
    g_DrawState.colour = 0xFFFFFFFFu;
}
