// Sprites drawn into a 1280 x 720 RGBA8 target on offscreen OpenGL (EGL surfaceless), against the
// same frames from a plain GL 3.3 program in this binary.
//
// A frame: the target cleared to opaque black, N sprites of one 32 x 32 RGBA8 texture (origin
// (0, 0), nearest filtering; texel (x, y) is red 255, green 128 + 4x, blue 128 + 4y, alpha 255
// inside radius 14 of the centre, 127 inside radius 16, else 0) at xorshift32 positions (seed
// 2463534242, continuing from frame to frame: x = r % 1248 from one number, y = r % 688 from the
// next), sprite i tinted by the i-th number v of a second xorshift32 seeded 12345 (red 64 + (v &
// 191), green 64 + ((v >> 8) & 191), blue 64 + ((v >> 16) & 191)), alpha 1, the default blend; then
// the batch flushed and glFinish. The project path draws each through DrawSpriteExt, as compiled
// scripts do (culling, the texture-page quad, the vertex batch and its ring of buffers); the plain
// path writes the same quads as 20-byte vertices into one orphaned dynamic vertex buffer and draws
// them with one indexed draw, in a context of its own rendering into a framebuffer texture.
//
// Figures per path (sprites_project_, sprites_gl33_): n0, n1000, n10000, n50000 (frames a second:
// 3 frames to settle, then at least 0.5 s and 5 frames) and max_n_60fps (the largest multiple of 50
// still drawn at 60 frames a second: doubling from 1,000, then bisection to a gap of
// max(250, N / 50)); sprites_max_n_ratio (project over plain; the goal is at least 0.95). Both paths'
// first frames of 1,000 sprites must leave 523,457 of the 921,600 pixels non-black and be the same
// pixel for pixel, or the benchmark fails.
//
// draw_sprite_ext_ns: the CPU cost of one DrawSpriteExt into the batch (null device, 1,000 a frame,
// each frame flushed).
#include <benchmark/benchmark.h>

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/glcorearb.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/memory_manager.h"
#include "bench_gl_display.h"
#include "draw/draw_entries.h"
#include "gfx/bitmap.h"
#include "gfx/clear.h"
#include "gfx/display.h"
#include "gfx/render_state.h"
#include "gfx/sprite.h"
#include "gfx/texture.h"
#include "gfx/vertex_builder.h"
#include "platform/gpu/gpu.h"

namespace {

constexpr int kWidth = 1280, kHeight = 720, kSize = 32;
constexpr uint32_t kSeed = 2463534242u, kTintSeed = 12345u;
constexpr uint32_t kClear = 0xFF000000u; // opaque black
constexpr size_t kNonBlackAt1000 = 523457;

uint32_t Xorshift32(uint32_t* state) {
    uint32_t x = *state;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return *state = x;
}

// The tint of sprite i (red in the low byte), the same every frame.
uint32_t Tint(int i) {
    static std::vector<uint32_t> tints;
    static uint32_t state = kTintSeed;
    while (tints.size() <= size_t(i)) {
        const uint32_t v = Xorshift32(&state);
        tints.push_back((64 + (v & 191)) | (64 + ((v >> 8) & 191)) << 8 | (64 + ((v >> 16) & 191)) << 16);
    }
    return tints[size_t(i)];
}

// The sprite's texels (red in the low byte), row 0 on top.
std::vector<uint32_t> SpriteTexels() {
    std::vector<uint32_t> texels(kSize * kSize);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const float dx = x + 0.5f - 16.0f, dy = y + 0.5f - 16.0f, d = dx * dx + dy * dy;
            const uint32_t alpha = d < 14.0f * 14.0f ? 255u : d < 16.0f * 16.0f ? 127u : 0u;
            texels[y * kSize + x] = 255u | (128u + 4u * x) << 8 | (128u + 4u * y) << 16 | alpha << 24;
        }
    return texels;
}

// The benchmark's sprite: one frame of SpriteTexels loaded from a bitmap, as sprite_add makes one.
CSprite* BenchSprite() {
    const std::vector<uint32_t> texels = SpriteTexels();
    TBitmap* image = TBitmap_Create();
    image->SetFormat(BITMAP_32BIT);
    image->SetWidth(kSize);
    image->SetHeight(kSize);
    for (int row = 0; row < kSize; ++row) {
        uint8_t* at = nullptr;
        image->Lock(row, &at, nullptr);
        memcpy(at, &texels[size_t(row) * kSize], kSize * 4);
    }
    CSprite* sprite = Sprite_Get(Sprite_AddNew("spr_bench"));
    sprite->LoadFromBitmap(*image, SPRITE_COLLISION_BOX, true, false, true, 0, 0, true);
    delete image;
    return sprite;
}

// Frames per second of a frame function at n sprites: 3 frames to settle, then frames until half a
// second has passed (at least 5).
double MeasureFps(const std::function<void(int)>& frame, int n) {
    for (int i = 0; i < 3; ++i) frame(n);
    const auto start = std::chrono::steady_clock::now();
    int frames = 0;
    double seconds = 0;
    while (frames < 5 || seconds < 0.5) {
        frame(n);
        ++frames;
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    return frames / seconds;
}

// The largest multiple of 50 drawn at 60 fps: doubling from 1,000 up to a failure, then bisection
// until the gap is at most max(250, N / 50).
int MaxAt60(const std::function<void(int)>& frame) {
    if (MeasureFps(frame, 0) < 60) return 0;
    int low = 0, high = 1000;
    while (high <= 4000000 && MeasureFps(frame, high) >= 60) low = high, high *= 2;
    while (high - low > std::max(250, low / 50)) {
        const int mid = (low + high) / 2 / 50 * 50;
        if (mid <= low) break;
        if (MeasureFps(frame, mid) >= 60)
            low = mid;
        else
            high = mid;
    }
    return low;
}

// The figures of both paths: at each fixed N the two are measured one right after the other (the
// machine's load drifts), then each path's largest N. `enter` makes a path's context current.
void Report(benchmark::State& state, const std::function<void(int)> frames[2],
            const std::function<void(int)> enter, int maxN[2]) {
    static const char* const kPaths[2] = {"sprites_project_", "sprites_gl33_"};
    for (int n : {0, 1000, 10000, 50000})
        for (int p = 0; p < 2; ++p) {
            enter(p);
            state.counters[std::string(kPaths[p]) + "n" + std::to_string(n)] = MeasureFps(frames[p], n);
        }
    for (int p = 0; p < 2; ++p) {
        enter(p);
        maxN[p] = MaxAt60(frames[p]);
        state.counters[std::string(kPaths[p]) + "max_n_60fps"] = maxN[p];
    }
}

// Pixels whose colour is not black (RGBA8, red first).
size_t NonBlack(const std::vector<uint8_t>& pixels) {
    size_t count = 0;
    for (size_t i = 0; i < pixels.size(); i += 4) count += (pixels[i] | pixels[i + 1] | pixels[i + 2]) != 0;
    return count;
}

// ---- The engine path ----

struct Engine {
    CSprite* sprite = nullptr;
    uint32_t random = kSeed;

    bool Start() {
        if (!StartGlDisplay(kWidth, kHeight)) return false;
        for (int k : {SS_MAGFILTER, SS_MINFILTER, SS_MIPFILTER}) RenderStateManager::SetSamplerState(0, k, 0);
        sprite = BenchSprite();
        return true;
    }
    void Frame(int n) {
        Graphics_Clear(kClear, 1.0f, 0, kClearColour);
        for (int i = 0; i < n; ++i) {
            const float x = float(Xorshift32(&random) % 1248), y = float(Xorshift32(&random) % 688);
            DrawSpriteExt(nullptr, sprite->index, 0, x, y, 1, 1, 0, int32_t(Tint(i)), 1.0f);
        }
        VertexBuilder_Flush();
        VertexBuilder_EndFrame();
        GR_D3D_Context->Finish();
    }
    std::vector<uint8_t> Pixels() {
        uint8_t* block = GR_Screen_GrabRect(0, 0, kWidth, kHeight, nullptr);
        std::vector<uint8_t> pixels(block, block + size_t(kWidth) * kHeight * 4);
        MemMgr_Free(block);
        return pixels;
    }
    void Stop() {
        Sprite_FreeAll();
        Display_Shutdown();
    }
};

// ---- The plain GL path ----

#define RAW_GL_FUNCTIONS(X)                                                                                  \
    X(PFNGLGENFRAMEBUFFERSPROC, glGenFramebuffers)                                                           \
    X(PFNGLBINDFRAMEBUFFERPROC, glBindFramebuffer)                                                           \
    X(PFNGLFRAMEBUFFERTEXTURE2DPROC, glFramebufferTexture2D)                                                 \
    X(PFNGLDELETEFRAMEBUFFERSPROC, glDeleteFramebuffers)                                                     \
    X(PFNGLGENTEXTURESPROC, glGenTextures)                                                                   \
    X(PFNGLBINDTEXTUREPROC, glBindTexture)                                                                   \
    X(PFNGLTEXIMAGE2DPROC, glTexImage2D)                                                                     \
    X(PFNGLTEXPARAMETERIPROC, glTexParameteri)                                                               \
    X(PFNGLDELETETEXTURESPROC, glDeleteTextures)                                                             \
    X(PFNGLGENBUFFERSPROC, glGenBuffers)                                                                     \
    X(PFNGLBINDBUFFERPROC, glBindBuffer)                                                                     \
    X(PFNGLBUFFERDATAPROC, glBufferData)                                                                     \
    X(PFNGLBUFFERSUBDATAPROC, glBufferSubData)                                                               \
    X(PFNGLDELETEBUFFERSPROC, glDeleteBuffers)                                                               \
    X(PFNGLGENVERTEXARRAYSPROC, glGenVertexArrays)                                                           \
    X(PFNGLBINDVERTEXARRAYPROC, glBindVertexArray)                                                           \
    X(PFNGLDELETEVERTEXARRAYSPROC, glDeleteVertexArrays)                                                     \
    X(PFNGLVERTEXATTRIBPOINTERPROC, glVertexAttribPointer)                                                   \
    X(PFNGLENABLEVERTEXATTRIBARRAYPROC, glEnableVertexAttribArray)                                           \
    X(PFNGLCREATESHADERPROC, glCreateShader)                                                                 \
    X(PFNGLSHADERSOURCEPROC, glShaderSource)                                                                 \
    X(PFNGLCOMPILESHADERPROC, glCompileShader)                                                               \
    X(PFNGLCREATEPROGRAMPROC, glCreateProgram)                                                               \
    X(PFNGLATTACHSHADERPROC, glAttachShader)                                                                 \
    X(PFNGLBINDATTRIBLOCATIONPROC, glBindAttribLocation)                                                     \
    X(PFNGLLINKPROGRAMPROC, glLinkProgram)                                                                   \
    X(PFNGLGETPROGRAMIVPROC, glGetProgramiv)                                                                 \
    X(PFNGLUSEPROGRAMPROC, glUseProgram)                                                                     \
    X(PFNGLDELETEPROGRAMPROC, glDeleteProgram)                                                               \
    X(PFNGLDELETESHADERPROC, glDeleteShader)                                                                 \
    X(PFNGLGETUNIFORMLOCATIONPROC, glGetUniformLocation)                                                     \
    X(PFNGLUNIFORM1IPROC, glUniform1i)                                                                       \
    X(PFNGLVIEWPORTPROC, glViewport)                                                                         \
    X(PFNGLCLEARCOLORPROC, glClearColor)                                                                     \
    X(PFNGLCLEARPROC, glClear)                                                                               \
    X(PFNGLENABLEPROC, glEnable)                                                                             \
    X(PFNGLDISABLEPROC, glDisable)                                                                           \
    X(PFNGLBLENDFUNCPROC, glBlendFunc)                                                                       \
    X(PFNGLDRAWELEMENTSPROC, glDrawElements)                                                                 \
    X(PFNGLREADPIXELSPROC, glReadPixels)                                                                     \
    X(PFNGLPIXELSTOREIPROC, glPixelStorei)                                                                   \
    X(PFNGLFINISHPROC, glFinish)

struct RawGl {
#define RAW_GL_MEMBER(type, name) type name = nullptr;
    RAW_GL_FUNCTIONS(RAW_GL_MEMBER)
#undef RAW_GL_MEMBER

    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
    EGLContext engineContext = EGL_NO_CONTEXT;
    GLuint target = 0, framebuffer = 0, disc = 0, vertexBuffer = 0, indexBuffer = 0, vao = 0, program = 0;
    int indexedQuads = 0;
    uint32_t random = kSeed;
    struct Vertex {
        float x, y, u, v;
        uint32_t colour;
    };
    std::vector<Vertex> vertices;

    // A context of its own on the engine's display; the engine's is made current again by Leave.
    bool Start() {
        display = eglGetCurrentDisplay();
        engineContext = eglGetCurrentContext();
        if (display == EGL_NO_DISPLAY || !eglBindAPI(EGL_OPENGL_API)) return false;
        const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION,
                                     3,
                                     EGL_CONTEXT_MINOR_VERSION,
                                     3,
                                     EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                     EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                     EGL_NONE};
        context = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
        if (context == EGL_NO_CONTEXT || !Enter()) return false;
#define RAW_GL_LOAD(type, name)                                                                              \
    name = reinterpret_cast<type>(eglGetProcAddress(#name));                                                 \
    if (!name) return false;
        RAW_GL_FUNCTIONS(RAW_GL_LOAD)
#undef RAW_GL_LOAD
        glGenTextures(1, &target);
        glBindTexture(GL_TEXTURE_2D, target);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kWidth, kHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
        const std::vector<uint32_t> texels = SpriteTexels();
        glGenTextures(1, &disc);
        glBindTexture(GL_TEXTURE_2D, disc);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kSize, kSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // Room pixels to clip space with y down, drawn the right way up by GL's lower-left origin
        // and turned over again when read.
        const char* vs =
            "#version 330 core\n"
            "layout(location = 0) in vec2 position;\n"
            "layout(location = 1) in vec2 uv;\n"
            "layout(location = 2) in vec4 colour;\n"
            "out vec2 v_uv;\n"
            "out vec4 v_colour;\n"
            "void main() {\n"
            "    gl_Position = vec4(position.x / 640.0 - 1.0, 1.0 - position.y / 360.0, 0.0, 1.0);\n"
            "    v_uv = uv;\n"
            "    v_colour = colour;\n"
            "}\n";
        const char* fs = "#version 330 core\n"
                         "uniform sampler2D disc;\n"
                         "in vec2 v_uv;\n"
                         "in vec4 v_colour;\n"
                         "out vec4 o_colour;\n"
                         "void main() { o_colour = texture(disc, v_uv) * v_colour; }\n";
        program = glCreateProgram();
        for (auto [kind, source] :
             {std::pair{GLenum(GL_VERTEX_SHADER), vs}, {GLenum(GL_FRAGMENT_SHADER), fs}}) {
            const GLuint shader = glCreateShader(kind);
            glShaderSource(shader, 1, &source, nullptr);
            glCompileShader(shader);
            glAttachShader(program, shader);
            glDeleteShader(shader);
        }
        glLinkProgram(program);
        GLint linked = 0;
        glGetProgramiv(program, GL_LINK_STATUS, &linked);
        if (!linked) return false;
        glUseProgram(program);
        glUniform1i(glGetUniformLocation(program, "disc"), 0);
        glGenVertexArrays(1, &vao);
        glBindVertexArray(vao);
        glGenBuffers(1, &vertexBuffer);
        glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(0));
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(8));
        glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), reinterpret_cast<void*>(16));
        for (GLuint a = 0; a < 3; ++a) glEnableVertexAttribArray(a);
        glGenBuffers(1, &indexBuffer);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
        glViewport(0, 0, kWidth, kHeight);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glBindTexture(GL_TEXTURE_2D, disc);
        return true;
    }
    bool Enter() {
        return eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context);
    }
    void Leave() {
        eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, engineContext);
    }

    void Frame(int n) {
        if (n > indexedQuads) {
            // The index list only grows: quads of TL, TR, BR, BR, BL, TL as the engine writes them.
            std::vector<uint32_t> indices(size_t(n) * 6);
            for (uint32_t q = 0; q < uint32_t(n); ++q) {
                const uint32_t b = q * 4, order[6] = {b, b + 1, b + 2, b + 2, b + 3, b};
                memcpy(&indices[size_t(q) * 6], order, sizeof order);
            }
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * 4), indices.data(),
                         GL_STATIC_DRAW);
            indexedQuads = n;
        }
        glClearColor(float(kClear & 0xFF) / 255.0f, float((kClear >> 8) & 0xFF) / 255.0f,
                     float((kClear >> 16) & 0xFF) / 255.0f, float(kClear >> 24) / 255.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        vertices.resize(size_t(n) * 4);
        for (int i = 0; i < n; ++i) {
            const float x = float(Xorshift32(&random) % 1248), y = float(Xorshift32(&random) % 688);
            const uint32_t c = Tint(i) | 0xFF000000u;
            Vertex* v = &vertices[size_t(i) * 4];
            v[0] = {x, y, 0, 0, c};
            v[1] = {x + kSize, y, 1, 0, c};
            v[2] = {x + kSize, y + kSize, 1, 1, c};
            v[3] = {x, y + kSize, 0, 1, c};
        }
        if (n > 0) {
            const auto bytes = GLsizeiptr(vertices.size() * sizeof(Vertex));
            glBufferData(GL_ARRAY_BUFFER, bytes, nullptr, GL_STREAM_DRAW); // orphaned every frame
            glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, vertices.data());
            glDrawElements(GL_TRIANGLES, GLsizei(n) * 6, GL_UNSIGNED_INT, nullptr);
        }
        glFinish();
    }
    // Row 0 on top, as the engine reads its target.
    std::vector<uint8_t> Pixels() {
        std::vector<uint8_t> pixels(size_t(kWidth) * kHeight * 4), row(size_t(kWidth) * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        for (int y = 0; y < kHeight / 2; ++y) {
            uint8_t* a = &pixels[size_t(y) * kWidth * 4];
            uint8_t* b = &pixels[size_t(kHeight - 1 - y) * kWidth * 4];
            memcpy(row.data(), a, row.size());
            memcpy(a, b, row.size());
            memcpy(b, row.data(), row.size());
        }
        return pixels;
    }
    void Stop() {
        glDeleteProgram(program);
        glDeleteBuffers(1, &vertexBuffer);
        glDeleteBuffers(1, &indexBuffer);
        glDeleteVertexArrays(1, &vao);
        glDeleteFramebuffers(1, &framebuffer);
        glDeleteTextures(1, &target);
        glDeleteTextures(1, &disc);
        Leave();
        eglDestroyContext(display, context);
    }
};

void BM_SpriteFrames(benchmark::State& state) {
    for (auto _ : state) {
        Engine engine;
        if (!engine.Start()) {
            state.SkipWithError("no OpenGL device here");
            return;
        }
        engine.Frame(1000);
        const std::vector<uint8_t> enginePixels = engine.Pixels();
        RawGl raw;
        if (!raw.Start()) {
            raw.Leave();
            engine.Stop();
            state.SkipWithError("no context of its own for the plain GL path");
            return;
        }
        raw.Frame(1000);
        const std::vector<uint8_t> rawPixels = raw.Pixels();

        const std::function<void(int)> frames[2] = {[&](int n) { engine.Frame(n); },
                                                    [&](int n) { raw.Frame(n); }};
        int maxN[2] = {};
        Report(
            state, frames, [&](int path) { path == 0 ? raw.Leave() : void(raw.Enter()); }, maxN);
        const int engineMax = maxN[0], rawMax = maxN[1];
        raw.Stop();
        engine.Stop();

        size_t differing = 0;
        for (size_t i = 0; i < enginePixels.size(); i += 4)
            differing += memcmp(&enginePixels[i], &rawPixels[i], 3) != 0;
        state.counters["sprites_max_n_ratio"] = rawMax > 0 ? double(engineMax) / double(rawMax) : 0.0;
        const size_t projectLit = NonBlack(enginePixels), rawLit = NonBlack(rawPixels);
        state.counters["sprites_project_nonblack_1000"] = double(projectLit);
        state.counters["sprites_gl33_nonblack_1000"] = double(rawLit);
        if (projectLit != kNonBlackAt1000 || rawLit != kNonBlackAt1000)
            state.SkipWithError(("the first frames of 1,000 sprites leave " + std::to_string(projectLit) +
                                 " and " + std::to_string(rawLit) + " pixels non-black, not 523,457")
                                    .c_str());
        else if (differing != 0)
            state.SkipWithError(
                ("the frames at N = 1,000 differ in " + std::to_string(differing) + " pixels").c_str());
    }
}
BENCHMARK(BM_SpriteFrames)->Iterations(1)->Unit(benchmark::kSecond);

void BM_DrawSpriteExt(benchmark::State& state) {
    static DummyConsole quiet;
    g_pErrorConsole = &quiet;
    g_pDebugConsole = &quiet;
    g_pStartupConsole = &quiet;
    setenv("SKARROW_GPU", "null", 1);
    if (!GR_D3D_Init(nullptr, kWidth, kHeight, 0)) {
        state.SkipWithError("no null device");
        return;
    }
    GR_D3D_StartFrame();
    CSprite* sprite = BenchSprite();
    constexpr int kPerFrame = 1000;
    for (int i = 0; i < kPerFrame; ++i) Tint(i);
    uint32_t random = kSeed;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        for (int i = 0; i < kPerFrame; ++i) {
            const float x = float(Xorshift32(&random) % 1248), y = float(Xorshift32(&random) % 688);
            DrawSpriteExt(nullptr, sprite->index, 0, x, y, 1, 1, 0, int32_t(Tint(i)), 1.0f);
        }
        VertexBuilder_Flush();
        VertexBuilder_EndFrame();
    }
    const double ns =
        std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    state.counters["draw_sprite_ext_ns"] = ns / (double(state.iterations()) * kPerFrame);
    Sprite_FreeAll();
    Display_Shutdown();
}
BENCHMARK(BM_DrawSpriteExt);

} // namespace
