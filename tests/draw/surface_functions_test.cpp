// The surface built-ins as scripts call them: their refusals and texts, surface references, the
// application surface's deferred resize, pixel reads by format, PNG saves (clipped to the surface)
// and unblended copies, on OpenGL drawn offscreen (skipped where it cannot start).
#include <png.h>

#include <string>
#include <vector>

#include "base/half_float.h"
#include "draw/app_surface_state.h"
#include "draw/draw_entries.h"
#include "draw/surface_functions.h"
#include "draw/surface_stack.h"
#include "draw/surface_table.h"
#include "draw_fixture.h"
#include "gfx/clear.h"
#include "gfx/image/png.h"
#include "io/buffer.h"
#include "io/buffer_table.h"
#include "runtime/array.h"
#include "runtime/ref_type.h"
#include "runtime/script_exception.h"

namespace draw_test {
namespace {

using Builtin = void (*)(RValue&, BRObjectBase*, BRObjectBase*, int32_t, RValue*);

RValue Num(double d) {
    RValue v{};
    RValue_InitReal(&v, d);
    return v;
}
RValue SurfaceRef(int32_t id) {
    RValue v{};
    RValue_InitRefValue(&v, REFTYPE_SURFACE, id);
    return v;
}

struct Outcome {
    RValue result{};
    std::string error;
};

Outcome Call(Builtin f, std::vector<RValue> args) {
    Outcome o;
    try {
        f(o.result, nullptr, nullptr, static_cast<int32_t>(args.size()), args.data());
    } catch (const BRTXLException& e) {
        o.error = e.message();
    }
    return o;
}

double Real(const RValue& v) {
    return (v.kind & KIND_MASK) == VALUE_REAL ? v.val : -12345;
}

class SurfaceFunctionsTest : public DrawTest {
protected:
    void SetUp() override {
        StartDisplay("gl");
        if (IsSkipped()) return;
        g_SurfaceDepthEnabled = true;
    }
    void TearDown() override {
        GR_Surface_FreeAll();
        g_AppSurfaceState = AppSurfaceState{};
        g_SurfaceDepthEnabled = true;
        DrawTest::TearDown();
    }
    // A surface of the format filled with one clear colour (R in the low byte).
    static int32_t Filled(int w, int h, int32_t format, uint32_t colour) {
        const int32_t id = GR_Surface_Create(w, h, -1, format);
        EXPECT_TRUE(SurfaceSetTarget(id, -1));
        Graphics_Clear(colour, 1.0f, 0, kClearColour);
        SurfaceResetTarget();
        return id;
    }
};

TEST_F(SurfaceFunctionsTest, CreationRefusalsAndTheReferenceItGives) {
    struct {
        std::vector<RValue> args;
        const char* error;
    } refused[] = {
        {{Num(0), Num(10)},
         "Can't create a surface with either a width or height with a value less than or equal to zero"},
        {{Num(10), Num(-1)},
         "Can't create a surface with either a width or height with a value less than or equal to zero"},
        {{Num(64), Num(64), Num(7)}, "Surface can't be created with format 7\n"},
    };
    for (auto& c : refused) {
        const Outcome o = Call(F_SurfaceCreate, c.args);
        EXPECT_NE(o.error.find(c.error), std::string::npos) << o.error;
        EXPECT_EQ(Real(o.result), 0);
    }
    EXPECT_NE(
        Call(F_SurfaceCreateExt, {Num(1), Num(1), Num(0)}).error.find("surface_create_ext() not supported"),
        std::string::npos);

    const Outcome made = Call(F_SurfaceCreate, {Num(16), Num(8)});
    ASSERT_EQ(made.result.kind & KIND_MASK, VALUE_REF);
    EXPECT_EQ(RValue_RefType(made.result), REFTYPE_SURFACE);
    const int32_t id = static_cast<int32_t>(made.result.v64);
    EXPECT_EQ(Real(Call(F_SurfaceGetWidth, {made.result}).result), 16);
    EXPECT_EQ(Real(Call(F_SurfaceGetFormat, {Num(id)}).result), TEXFMT_RGBA8);
    EXPECT_EQ(Real(Call(F_SurfaceExists, {Num(id)}).result), 1);

    // Larger than the device makes: a failed creation, nothing allocated.
    const Outcome huge = Call(F_SurfaceCreate, {Num(1 << 20), Num(1 << 20)});
    EXPECT_TRUE(huge.error.empty());
    EXPECT_EQ(static_cast<int32_t>(huge.result.v64), -1);

    RValue undefined{};
    undefined.kind = VALUE_UNDEFINED;
    const Outcome quiet = Call(F_SurfaceExists, {undefined});
    EXPECT_TRUE(quiet.error.empty());
    EXPECT_EQ(Real(quiet.result), 0);
    EXPECT_EQ(Real(Call(F_SurfaceFormatIsSupported, {Num(7)}).result), 0);
    EXPECT_EQ(Real(Call(F_SurfaceFormatIsSupported, {Num(TEXFMT_RGBA8)}).result), 1);
}

TEST_F(SurfaceFunctionsTest, ResizeFreeAndTheTargetStack) {
    const int32_t id = GR_Surface_Create(8, 8, -1, TEXFMT_RGBA8);
    EXPECT_EQ(Call(F_SurfaceResize, {Num(id), Num(8193), Num(10)}).error, "Invalid surface dimensions");
    EXPECT_EQ(Call(F_SurfaceResize, {Num(id + 100), Num(4), Num(4)}).error, "Surface does not exist");
    EXPECT_EQ(Real(Call(F_SurfaceResize, {Num(id), Num(4), Num(6)}).result), 1);
    EXPECT_EQ(GR_Surface_GetHeight(id), 6);

    // The current target cannot be freed; after the reset it can.
    EXPECT_EQ(Real(Call(F_SurfaceSetTarget, {SurfaceRef(id)}).result), 1);
    EXPECT_EQ(Real(Call(F_SurfaceGetTarget, {}).result), id);
    EXPECT_NE(Call(F_SurfaceFree, {Num(id)}).error.find("Surface in use via surface_set_target()"),
              std::string::npos);
    EXPECT_TRUE(GR_Surface_Exists(id));
    EXPECT_EQ(Real(Call(F_SurfaceResetTarget, {}).result), 1);
    EXPECT_EQ(Real(Call(F_SurfaceGetTarget, {}).result), -1);
    EXPECT_TRUE(Call(F_SurfaceFree, {Num(id)}).error.empty());
    EXPECT_FALSE(GR_Surface_Exists(id));

    // The application surface: a resize waits for the next frame; a free leaves it.
    const int32_t app = GR_Surface_CreateApplicationSurface(32, 32);
    EXPECT_EQ(Real(Call(F_SurfaceResize, {Num(app), Num(20), Num(10)}).result), 1);
    EXPECT_EQ(GR_Surface_GetWidth(app), 32);
    EXPECT_TRUE(g_AppSurfaceState.pendingResize);
    Call(F_SurfaceFree, {Num(app)});
    EXPECT_TRUE(GR_Surface_Exists(app));

    EXPECT_EQ(Call(F_SurfaceHasDepth, {Num(9999)}).error, "surface_has_depth() - surface does not exist!");
    Call(F_SurfaceDepthDisable, {Num(1)});
    EXPECT_EQ(Real(Call(F_SurfaceGetDepthDisable, {}).result), 1);
}

TEST_F(SurfaceFunctionsTest, PixelsByFormat) {
    // (R 10, G 20, B 30, A 255)
    const int32_t rgba = Filled(4, 4, TEXFMT_RGBA8, 0xFF1E140Au);
    EXPECT_EQ(Real(Call(F_SurfaceGetPixel, {Num(rgba), Num(1), Num(2)}).result), 10 + 20 * 256 + 30 * 65536);
    EXPECT_EQ(Real(Call(F_SurfaceGetPixelExt, {Num(rgba), Num(1), Num(2)}).result),
              10 + 20 * 256 + 30 * 65536 + 255.0 * 16777216);
    EXPECT_EQ(Real(Call(F_SurfaceGetPixel, {Num(rgba), Num(4), Num(0)}).result), 0); // outside

    const int32_t wide = Filled(2, 2, TEXFMT_RGBA16F, 0xFF0000FFu);
    const Outcome ext = Call(F_SurfaceGetPixelExt, {Num(wide), Num(0), Num(0)});
    ASSERT_EQ(ext.result.kind & KIND_MASK, VALUE_ARRAY);
    ASSERT_EQ(ext.result.pArray->length, 4);
    EXPECT_EQ(ext.result.pArray->items[0].val, 1.0);
    EXPECT_EQ(ext.result.pArray->items[3].val, 1.0);
    const Outcome plain = Call(F_SurfaceGetPixel, {Num(wide), Num(0), Num(0)});
    ASSERT_EQ(plain.result.kind & KIND_MASK, VALUE_ARRAY);
    EXPECT_EQ(plain.result.pArray->length, 3);

    EXPECT_EQ(Call(F_SurfaceGetPixel, {Num(9999), Num(0), Num(0)}).error,
              "Trying to use non-existing surface.");
}

// The PNG's size and its first pixel (bytes R, G, B, A).
void DecodePng(const std::vector<uint8_t>& bytes, int32_t* w, int32_t* h, uint32_t* first) {
    uint32_t* pixels = PNG_Decode(bytes.data(), bytes.size(), false, w, h);
    ASSERT_NE(pixels, nullptr);
    *first = pixels[0];
    MemMgr_Free(pixels);
}

TEST_F(SurfaceFunctionsTest, SavesToABufferClippedAndRefusesOtherFormats) {
    const int32_t id = Filled(8, 6, TEXFMT_RGBA8, 0xFF0000FFu);
    const int32_t buffer = BufferManager_CreateBuffer(64, 1, 1); // growing
    RValue bufferRef{};
    RValue_InitRefValue(&bufferRef, REFTYPE_BUFFER, buffer);
    // A rectangle half outside: only the 3 x 2 pixels inside are written.
    EXPECT_TRUE(
        Call(F_SurfaceSavePart, {Num(id), bufferRef, Num(5), Num(4), Num(10), Num(10)}).error.empty());
    IBuffer* b = GetIBuffer(buffer);
    ASSERT_NE(b, nullptr);
    std::vector<uint8_t> png(b->data, b->data + b->usedSize);
    int32_t w = 0, h = 0;
    uint32_t first = 0;
    DecodePng(png, &w, &h, &first);
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(first, 0xFF0000FFu);

    const int32_t r8 = GR_Surface_Create(2, 2, -1, TEXFMT_R8);
    EXPECT_EQ(Call(F_SurfaceSave, {Num(r8), bufferRef}).error,
              "F_SurfaceSave: surface format is surface_r8unorm but must be surface_rgba8unorm");
    FreeBuffer(buffer);
}

TEST_F(SurfaceFunctionsTest, CopiesReplaceThePixelsUnblended) {
    const int32_t destination = Filled(8, 8, TEXFMT_RGBA8, 0xFFFFFFFFu);
    const int32_t source = Filled(4, 4, TEXFMT_RGBA8, 0x400000FFu); // red at a quarter alpha
    Call(F_SurfaceCopy, {Num(destination), Num(2), Num(2), Num(source)});
    EXPECT_EQ(Real(Call(F_SurfaceGetPixelExt, {Num(destination), Num(3), Num(3)}).result),
              255 + 0x40 * 16777216.0);
    EXPECT_EQ(Real(Call(F_SurfaceGetPixelExt, {Num(destination), Num(1), Num(1)}).result), 4294967295.0);
    Call(F_SurfaceCopyPart, {Num(destination), Num(0), Num(0), Num(source), Num(0), Num(0), Num(1), Num(1)});
    EXPECT_EQ(Real(Call(F_SurfaceGetPixel, {Num(destination), Num(0), Num(0)}).result), 255);
    EXPECT_EQ(Real(Call(F_SurfaceGetPixel, {Num(destination), Num(1), Num(0)}).result), 0xFFFFFF);
    EXPECT_EQ(Call(F_SurfaceCopy, {Num(destination), Num(0), Num(0), Num(9999)}).error,
              "Trying to use non-existing surface.");
}

} // namespace
} // namespace draw_test
