#include "draw/surface_functions.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/memory_manager.h"
#include "draw/app_surface_state.h"
#include "draw/draw_debug_log.h"
#include "draw/surface_stack.h"
#include "draw/surface_table.h"
#include "draw/texel_values.h"
#include "gfx/image/png_writer.h"
#include "gfx/render_state.h"
#include "gfx/texture.h"
#include "gfx/texture_pages.h"
#include "gfx/vertex_builder.h"
#include "io/buffer.h"
#include "io/buffer_table.h"
#include "io/file_write.h"
#include "runtime/arguments.h"
#include "runtime/array.h"
#include "runtime/error_report.h"
#include "runtime/ref_type.h"
#include "runtime/value.h"

namespace {

constexpr int32_t kMaxSurfaceSide = 8192;
constexpr const char* kNoSurface = "Trying to use non-existing surface.";

int32_t SurfaceArg(const RValue* args, int i) {
    return Arg_GetRefChecked(args, i, REFTYPE_SURFACE, nullptr);
}

bool IsUndefined(const RValue& v) {
    return (v.kind & KIND_MASK) == VALUE_UNDEFINED;
}

void SetSurfaceRef(RValue& result, int32_t id) {
    RValue_Release(&result);
    RValue_InitRefValue(&result, REFTYPE_SURFACE, id);
}

void SetNumbers(RValue& result, const double* values, int32_t count) {
    RValue_Release(&result);
    result.flags = 0;
    result.kind = VALUE_ARRAY;
    result.pArray = Array_Create();
    Array_SetLength(result.pArray, count);
    for (int32_t i = 0; i < count; ++i) RValue_InitReal(&result.pArray->items[i], values[i]);
}

GRTexture* ColourTexture(int32_t id) {
    const SurfaceEntry* e = GR_Surface_Get(id);
    return e ? TexturePage_GetTexture(e->colourTexture) : nullptr;
}

// A 4-bit channel widened to a byte.
double Widen4(uint32_t n) {
    return std::min(255.0, static_cast<double>(static_cast<int32_t>(static_cast<double>(n) / 15.0 * 255.0)));
}

// surface_getpixel_ext into result; with alpha false the number loses its alpha byte and the array
// its fourth value.
void GetPixel(RValue& result, const RValue* args, bool alpha) {
    RValue_AssignReal(&result, 0);
    const int32_t id = SurfaceArg(args, 0);
    const int32_t x = Arg_GetInt32(args, 1), y = Arg_GetInt32(args, 2);
    GRTexture* texture = ColourTexture(id);
    if (!GR_Surface_Exists(id) || !texture) {
        ReportRuntimeError("%s", kNoSurface);
        return;
    }
    if (x < 0 || y < 0 || x >= GR_Surface_GetWidth(id) || y >= GR_Surface_GetHeight(id)) return;
    VertexBuilder_Flush();
    uint8_t* p = GR_Texture_ReadRect(texture, x, y, 1, 1);
    if (!p) return;
    const int32_t format = texture->format;
    double number = 0;
    double values[4] = {0, 0, 0, 0};
    bool isArray = false, known = true;
    switch (format) {
    case TEXFMT_RGBA8:
        number = p[0] + p[1] * 256.0 + p[2] * 65536.0 + p[3] * 16777216.0;
        break;
    case TEXFMT_RGBA4: {
        const uint32_t v = p[0] | (uint32_t(p[1]) << 8);
        number = Widen4((v >> 8) & 15) + Widen4((v >> 4) & 15) * 256.0 + Widen4(v & 15) * 65536.0 +
                 Widen4((v >> 12) & 15) * 16777216.0;
        break;
    }
    case TEXFMT_R8:
        number = p[0];
        break;
    case TEXFMT_RG8:
        number = p[0] + p[1] * 256.0;
        break;
    case TEXFMT_R16F:
        values[0] = HalfAt(p), isArray = true;
        break;
    case TEXFMT_R32F:
        values[0] = FloatAt(p), isArray = true;
        break;
    case TEXFMT_RGBA16F:
        for (int i = 0; i < 4; ++i) values[i] = HalfAt(p + 2 * i);
        isArray = true;
        break;
    case TEXFMT_RGBA32F:
        for (int i = 0; i < 4; ++i) values[i] = FloatAt(p + 4 * i);
        isArray = true;
        break;
    default:
        known = false;
    }
    MemMgr_Free(p);
    if (!known) {
        ReportRuntimeError("F_SurfaceGetPixelExt trying to get pixel from surface with unsupported format %s",
                           GR_Surface_FormatName(format));
        return;
    }
    if (isArray) {
        SetNumbers(result, values, alpha ? 4 : 3);
    } else {
        if (!alpha) number = static_cast<double>(static_cast<uint32_t>(number) & 0xFFFFFFu);
        RValue_AssignReal(&result, number);
    }
}

bool BufferExists(int32_t index) {
    return GetIBuffer(index) != nullptr;
}

// surface_save and surface_save_part: the rectangle clipped to the surface, read back and written as
// a PNG to the save area or appended to a buffer.
void Save(const RValue* args, bool part, const char* name) {
    const int32_t id = SurfaceArg(args, 0);
    const bool toFile = (args[1].kind & KIND_MASK) == VALUE_STRING;
    const char* file = nullptr;
    int32_t bufferId = -1;
    if (toFile) {
        file = Arg_GetString(args, 1);
    } else {
        bufferId = Arg_GetRefChecked(args, 1, REFTYPE_BUFFER, BufferExists);
        if (!GetIBuffer(bufferId)) return;
    }
    GRTexture* texture = ColourTexture(id);
    if (!GR_Surface_Exists(id) || !texture) {
        ReportRuntimeError("%s", kNoSurface);
        return;
    }
    const int32_t format = GR_Surface_GetFormat(id);
    if (format != TEXFMT_RGBA8) {
        ReportRuntimeError("%s: surface format is %s but must be %s", name, GR_Surface_FormatName(format),
                           GR_Surface_FormatName(TEXFMT_RGBA8));
        return;
    }
    const int32_t sw = GR_Surface_GetWidth(id), sh = GR_Surface_GetHeight(id);
    int32_t x = 0, y = 0, w = sw, h = sh;
    if (part) {
        x = Arg_GetInt32(args, 2), y = Arg_GetInt32(args, 3);
        w = Arg_GetInt32(args, 4), h = Arg_GetInt32(args, 5);
    }
    // Only the pixels the surface holds are read and written.
    const int64_t left = std::max<int64_t>(x, 0), top = std::max<int64_t>(y, 0);
    const int64_t right = std::min<int64_t>(int64_t(x) + w, sw),
                  bottom = std::min<int64_t>(int64_t(y) + h, sh);
    if (right <= left || bottom <= top) return;
    const int32_t cw = static_cast<int32_t>(right - left), ch = static_cast<int32_t>(bottom - top);
    VertexBuilder_Flush();
    uint8_t* pixels =
        GR_Texture_ReadRect(texture, static_cast<int32_t>(left), static_cast<int32_t>(top), cw, ch);
    if (!pixels) return;
    write_png_file(file, pixels, cw, ch, bufferId);
    MemMgr_Free(pixels);
}

// surface_copy and surface_copy_part: the source rectangle drawn unblended into the destination.
void Copy(const RValue* args, bool part) {
    const int32_t destination = SurfaceArg(args, 0);
    const int32_t x = Arg_GetInt32(args, 1), y = Arg_GetInt32(args, 2);
    const int32_t source = SurfaceArg(args, 3);
    GRTexture* to = ColourTexture(destination);
    GRTexture* from = ColourTexture(source);
    if (!GR_Surface_Exists(destination) || !GR_Surface_Exists(source) || !to || !from) {
        ReportRuntimeError("%s", kNoSurface);
        return;
    }
    int32_t sx = 0, sy = 0, w = GR_Surface_GetWidth(source), h = GR_Surface_GetHeight(source);
    if (part) {
        sx = Arg_GetInt32(args, 4), sy = Arg_GetInt32(args, 5);
        w = Arg_GetInt32(args, 6), h = Arg_GetInt32(args, 7);
    }
    if (!GR_Surface_SetTarget(0, destination, -1)) return;
    RenderStateManager::PushStates();
    RenderStateManager::SetRenderState(RS_BLENDENABLE, 0);
    RenderStateManager::SetRenderState(RS_ZTESTENABLE, 0);
    GR_Texture_DrawRectInto(to, x, y, from, sx, sy, w, h);
    RenderStateManager::PopStates(false);
    SurfaceResetTarget();
}

} // namespace

#define SURFACE_BUILTIN(name)                                                                                \
    void name(RValue& result, BRObjectBase* self, BRObjectBase* other, int32_t argc, RValue* args)

SURFACE_BUILTIN(F_SurfaceCreate) {
    RValue_AssignReal(&result, 0);
    const int32_t width = Arg_GetInt32(args, 0), height = Arg_GetInt32(args, 1);
    if (width <= 0 || height <= 0) {
        ReportRuntimeError(
            "Can't create a surface with either a width or height with a value less than or equal to zero");
        return;
    }
    const int32_t format = argc > 2 ? Arg_GetInt32(args, 2) : TEXFMT_RGBA8;
    if (!GR_Surface_IsValidFormat(format)) {
        ReportRuntimeError("Surface can't be created with format %d\n", format);
        return;
    }
    if (!Texture_IsFormatSupported(format)) {
        ReportRuntimeError("Platform doesn't support surface created with format %d\n", format);
        return;
    }
    const int32_t id = GR_Surface_Create(width, height, -1, format);
    SetSurfaceRef(result, id);
    Draw_DebugLog("Create %ix%i surface (id %i)", width, height, id);
}

SURFACE_BUILTIN(F_SurfaceCreateExt) {
    ReportRuntimeError("surface_create_ext() not supported");
}

SURFACE_BUILTIN(F_SurfaceFormatIsSupported) {
    const int32_t format = Arg_GetInt32(args, 0);
    RValue_AssignReal(&result, GR_Surface_IsValidFormat(format) && Texture_IsFormatSupported(format) ? 1 : 0);
}

SURFACE_BUILTIN(F_SurfaceGetFormat) {
    RValue_AssignReal(&result, GR_Surface_GetFormat(SurfaceArg(args, 0)));
}

SURFACE_BUILTIN(F_SurfaceResize) {
    const int32_t id = SurfaceArg(args, 0);
    const int32_t width = Arg_GetInt32(args, 1), height = Arg_GetInt32(args, 2);
    if (width < 1 || width > kMaxSurfaceSide || height < 1 || height > kMaxSurfaceSide) {
        ReportRuntimeError("Invalid surface dimensions");
        return;
    }
    if (id == GR_Surface_GetApplicationSurface()) {
        AppSurface_RequestResize(width, height);
        RValue_AssignReal(&result, 1);
        return;
    }
    if (!GR_Surface_Exists(id)) {
        ReportRuntimeError("Surface does not exist");
        return;
    }
    if (GR_Surface_Resize(id, width, height)) {
        RValue_AssignReal(&result, 1);
        Draw_DebugLog("Resize surface to %ix%i (id %i)", width, height, id);
    }
}

SURFACE_BUILTIN(F_SurfaceFree) {
    if (IsUndefined(args[0])) return;
    const int32_t id = SurfaceArg(args, 0);
    if (id < 0) return;
    if (GR_Surface_IsInUse(id)) {
        ReportRuntimeError("Surface in use via surface_set_target(). It can not be freed until it has been "
                           "removed from the surface stack.");
        return;
    }
    GR_Surface_Free(id, false);
    Draw_DebugLog("Free surface (id %i)", id);
}

SURFACE_BUILTIN(F_SurfaceExists) {
    const int32_t id = Arg_GetRefChecked(args, 0, REFTYPE_SURFACE, nullptr, true, true);
    RValue_AssignReal(&result, id >= 0 && GR_Surface_Exists(id) ? 1 : 0);
}

SURFACE_BUILTIN(F_SurfaceGetWidth) {
    RValue_AssignReal(&result, GR_Surface_GetWidth(SurfaceArg(args, 0)));
}

SURFACE_BUILTIN(F_SurfaceGetHeight) {
    RValue_AssignReal(&result, GR_Surface_GetHeight(SurfaceArg(args, 0)));
}

SURFACE_BUILTIN(F_SurfaceGetTexture) {
    RValue_AssignInt64(&result, GR_Surface_GetTexture(SurfaceArg(args, 0)));
}

SURFACE_BUILTIN(F_SurfaceGetTextureDepth) {
    RValue_AssignInt64(&result, GR_Surface_GetDepthTexture(SurfaceArg(args, 0)));
}

SURFACE_BUILTIN(F_SurfaceGetTarget) {
    RValue_AssignReal(&result, GR_Surface_GetTarget());
}

SURFACE_BUILTIN(F_SurfaceGetTargetDepth) {
    RValue_AssignReal(&result, GR_Surface_GetTargetDepth());
}

SURFACE_BUILTIN(F_SurfaceGetTargetExt) {
    RValue_AssignReal(&result, GR_Surface_GetTargetExt(Arg_GetInt32(args, 0)));
}

SURFACE_BUILTIN(F_SurfaceSetTarget) {
    const int32_t id = SurfaceArg(args, 0);
    const int32_t depth = argc > 1 ? SurfaceArg(args, 1) : id;
    RValue_AssignReal(&result, GR_Surface_SetTarget(0, id, depth) ? 1 : 0);
}

SURFACE_BUILTIN(F_SurfaceSetTargetExt) {
    const int32_t stage = Arg_GetInt32(args, 0);
    RValue_AssignReal(&result, GR_Surface_SetTarget(stage, SurfaceArg(args, 1), -1) ? 1 : 0);
}

SURFACE_BUILTIN(F_SurfaceResetTarget) {
    RValue_AssignReal(&result, SurfaceResetTarget() ? 1 : 0);
}

SURFACE_BUILTIN(F_SurfaceDepthDisable) {
    g_SurfaceDepthEnabled = !Arg_GetBool(args, 0);
}

SURFACE_BUILTIN(F_SurfaceGetDepthDisable) {
    RValue_AssignReal(&result, g_SurfaceDepthEnabled ? 0 : 1);
}

SURFACE_BUILTIN(F_SurfaceHasDepth) {
    RValue_AssignBool(&result, 0);
    const int32_t id = SurfaceArg(args, 0);
    if (!GR_Surface_Exists(id)) {
        ReportRuntimeError("surface_has_depth() - surface does not exist!");
        return;
    }
    RValue_AssignBool(&result, GR_Surface_HasDepth(id) ? 1 : 0);
}

SURFACE_BUILTIN(F_SurfaceSave) {
    Save(args, false, "F_SurfaceSave");
}

SURFACE_BUILTIN(F_SurfaceSavePart) {
    Save(args, true, "F_SurfaceSavePart");
}

SURFACE_BUILTIN(F_SurfaceGetPixel) {
    GetPixel(result, args, false);
}

SURFACE_BUILTIN(F_SurfaceGetPixelExt) {
    GetPixel(result, args, true);
}

SURFACE_BUILTIN(F_SurfaceCopy) {
    Copy(args, false);
}

SURFACE_BUILTIN(F_SurfaceCopyPart) {
    Copy(args, true);
}
