// The renderer's state model: the cost of stating GPU state by number and applying it before a
// draw, and of a matrix product; and the primitives written into the vertex batch.
//  render_state_set_apply_ns: two render states set to new values, then ApplyDirty, which writes
//    them into the device-state cache (the work done before every draw after a state change);
//  matrix_multiply_ns: one 4 x 4 product (the matrix set makes two per matrix change);
//  draw_rectangle_ns, draw_circle24_ns, draw_point_colour_ns: one filled rectangle, one filled
//    circle of precision 24 (72 vertices) and one coloured point through the typed entries, 1,000
//    a frame, each frame ending with the batch's flush and end of frame (so one draw a frame).
//    The device is the null one unless SKARROW_GPU says otherwise: the figures are the writing of
//    vertices into the batch and its copies, not a rasteriser's work;
//  camera_get_ns: one camera lookup by id, the last hit again (last_hit) and, among 64 cameras,
//    another camera each time (scan64), as the frame draw and the built-ins look cameras up;
//  camera_update_follow_ns: one per-frame update of a camera following an instance that moves
//    each time (the target found by id, the new position, the matrices rebuilt);
//  camera_apply_ns: applying a dirty camera (rebuild, view area and culling rectangle, the matrix
//    set's view and projection) on the null device;
//  shader_cycle_ns: what compiled scripts do hundreds of times a frame around a draw with their own
//    shader: ShaderSet (a commit with the runner's uniforms), two ShaderSetUniformF, one textured quad
//    and ShaderReset (each flushing the batch: one draw per cycle, with the program's constants
//    uploaded);
//  vertex_write_typed_ns, vertex_write_checked_ns: one vertex (a position and a colour) written into
//    a script vertex buffer through the typed entries compiled code calls, and through the checked
//    built-ins called by index as a script calls them (the buffer begun again every 10,000);
//  vertex_submit_10k_us: one vertex_submit of 10,000 position-and-colour vertices as a triangle
//    list with the batch flushed, unfrozen (copied into the batch in chunks) and frozen (drawn
//    from its own GPU buffer), on the null device unless SKARROW_GPU says otherwise;
//  texture_draw_entry_ns: one trimmed sprite frame (a texture-page entry, scaled and turned) into
//    the batch, 1,000 a frame as the primitives above;
//  surface_set_reset_pair_us: a surface set as target (a changing push: the renderer's target
//    stack, viewport and default camera) and reset again, with one quad drawn between;
//  frame_draw_empty_us, frame_draw_4views_us: one whole frame draw of an empty room through the
//    application surface at 1280 x 720 (its creation, pushes, clears, the letterboxed copy and the
//    GUI pass), without views and with four visible views, each through its own camera;
//  window_to_room_2views_ns: one window point mapped into the room through two overlapping views
//    with their cameras (the search from the top view, the port test, the inverse view-projection),
//    as mouse_x and the mouse events read it;
//  layer_walk_10k_sprites_us: one Draw walk (Layer_DrawLayers) over a room layer of 10,000 sprite
//    elements of a 16 x 16 frame spread over a 1280 x 720 view, every one in view: the walk, the
//    culling tests and the quads written into the batch, flushed at the walk's end (no GPU wait);
//  filter_layer_frame_us, plain_layer_frame_us: one whole frame draw (as frame_draw_empty_us) of a
//    room with one layer, with a full-screen filter on it (the filter shader run over the
//    application surface into a temporary surface and copied back) and without;
//  pacing_jitter_us, pacing_jitter_us_max: over 300 frames of 5 ms of work paced by sleeping to 60
//    a second on the real clock, the mean and the largest distance of the real frame interval from
//    16,667 us;
//  text_element_clipped_us: a text element of 200 characters in the default font, wrapped in a
//    frame it outgrows, so clipped through the stencil (both stencil passes, the lines, every state
//    put back), on the null device unless SKARROW_GPU says otherwise;
//  sequence_element_20tracks_us: a sequence element of 20 graphic tracks (keys looked up at the
//    head, node transforms, one sprite quad each);
//  sprite_find_by_name_ns: one sprite found by name in a table of 10,000 named sprites (the name
//    index: hash, probe, compare), a different name each time;
//  sprite_add_ext_100_png_ms: 100 sprite_add_ext calls of a 64 x 64 PNG file in the save area,
//    to the 100th Image Loaded event taken from the asynchronous list (reads and decodes on the job
//    pool's workers, the sprites built by the texture load manager's updates, the null device);
//  texturegroup_add_100_sprites_ms: one texturegroup_add of a PNG file in the save area with a JSON
//    style of 100 sprite definitions (three frames each, a box and a speed): the style parsed, the
//    group, its page and the 100 sprites made (no image read: the page loads when first drawn);
//  texture_get_uvs_ns: one texture_get_uvs call of a texture-page entry the runner knows (the entry
//    resolved, its page asked for, the eight-number array made and released);
//  vector_cache_maintain_10k_us: the vector sprite cache's per-frame maintenance over 10,000
//    entries (1,000 shapes' keys of 10 entries, 1,000 bytes each, used one a frame) whose limit was
//    lowered to half their bytes: the trim to the limit and the aged entries within the frame's
//    budget freed (buffers null, so the figure is the lists' and keys' work);
//  skeleton_get_frame_ns: one skeleton_animation_get_frame called by index on an instance of a
//    skeleton sprite of 50 bones and 40 slots, its image index one frame further each call, so the
//    built-in poses the skeleton first (track advance, apply, world transform, bounds) before it
//    reads the track's frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/data_file.h"
#include "base/job_manager.h"
#include "base/timing.h"
#include "datafile/datafile_writer.h"
#include "draw/app_surface_state.h"
#include "draw/async_drain.h"
#include "draw/camera_manager.h"
#include "draw/draw_entries.h"
#include "draw/draw_frame.h"
#include "draw/draw_state.h"
#include "draw/effects/effect_instance.h"
#include "draw/effects/effect_type.h"
#include "draw/effects/effects_manager.h"
#include "draw/effects/filter_host.h"
#include "draw/graphics_functions.h"
#include "draw/layer_draw.h"
#include "draw/primitives.h"
#include "draw/sequence_element.h"
#include "draw/shader_functions.h"
#include "draw/shader_table.h"
#include "draw/surface_stack.h"
#include "draw/surface_table.h"
#include "draw/text_element.h"
#include "draw/texture_functions.h"
#include "draw/vertex_buffer.h"
#include "draw/vertex_buffer_functions.h"
#include "draw/vertex_entries.h"
#include "draw/view_ports.h"
#include "gfx/display.h"
#include "gfx/frame_pacing.h"
#include "gfx/image/png_writer.h"
#include "gfx/matrix.h"
#include "gfx/render_state.h"
#include "gfx/shader_asset.h"
#include "gfx/shader_program.h"
#include "gfx/skeleton_instance.h"
#include "gfx/skeleton_sprite.h"
#include "gfx/sprite.h"
#include "gfx/sprite_add_ext.h"
#include "gfx/texture.h"
#include "gfx/texture_draw.h"
#include "gfx/texture_groups.h"
#include "gfx/texture_load_manager.h"
#include "gfx/texture_pages.h"
#include "gfx/texture_value.h"
#include "gfx/tpage_entry.h"
#include "gfx/vector_cache.h"
#include "gfx/vertex_builder.h"
#include "gfx/vertex_format.h"
#include "io/async_requests.h"
#include "io/ds_map.h"
#include "io/file_read.h"
#include "io/http_request.h"
#include "platform/gpu/gpu.h"
#include "platform/skeleton/atlas.h"
#include "platform/skeleton/skeleton_data.h"
#include "platform/skeleton/skeleton_json.h"
#include "platform/skeleton_fixture.h"
#include "runtime/array.h"
#include "runtime/calls.h"
#include "runtime/functions/function_registry.h"
#include "runtime/value.h"
#include "sequence/sequence.h"
#include "sequence/sequence_hooks.h"
#include "sequence/sequence_manager.h"
#include "world/instance.h"
#include "world/instance_map.h"
#include "world/layers/layer_pools.h"
#include "world/layers/layer_records.h"
#include "world/layers/layers.h"
#include "world/room.h"
#include "world/room_camera_hooks.h"
#include "world/room_table.h"
#include "world/world_hooks.h"

namespace {

// Quiet consoles and the null device (unless SKARROW_GPU names another) at width x height -> false,
// the benchmark skipped, when no device opens.
bool OpenDevice(benchmark::State& state, int width = 640, int height = 480) {
    static DummyConsole quiet;
    g_pErrorConsole = &quiet;
    g_pDebugConsole = &quiet;
    g_pStartupConsole = &quiet;
    setenv("SKARROW_GPU", "null", 0);
    if (GR_D3D_Init(nullptr, width, height, 0)) return true;
    state.SkipWithError("no display");
    return false;
}

// The time since start in Period's unit (std::nano, std::micro).
template <typename Period>
double Elapsed(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, Period>(std::chrono::steady_clock::now() - start).count();
}

void BM_RenderStateSetApply(benchmark::State& state) {
    RenderStateManager::Init();
    RenderStateManager::Reset();
    uint32_t value = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        ++value;
        RenderStateManager::SetRenderState(RS_ALPHAREF, value & 0xFF);
        RenderStateManager::SetRenderState(RS_STENCILREF, value);
        RenderStateManager::ApplyDirty();
    }
    const double ns = Elapsed<std::nano>(start);
    state.counters["render_state_set_apply_ns"] = ns / double(state.iterations());
}

void BM_MatrixMultiply(benchmark::State& state) {
    Matrix44 a, b, out;
    Matrix_BuildLookAt(&a, 320, 240, -16000, 320, 240, 0, 0, 1, 0);
    Matrix_BuildOrtho(&b, 640, -480, 1, 32000);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        benchmark::DoNotOptimize(a);
        Matrix_Multiply(&out, a, b);
        benchmark::DoNotOptimize(out);
    }
    const double ns = Elapsed<std::nano>(start);
    state.counters["matrix_multiply_ns"] = ns / double(state.iterations());
}

constexpr int kPrimitivesPerFrame = 1000;

template <typename Draw>
void RunPrimitives(benchmark::State& state, const char* figure, Draw draw) {
    if (!OpenDevice(state)) return;
    GR_D3D_StartFrame();
    GR_Draw_InitCirclePrecision();
    DrawSetColour(0x3080F0);
    DrawSetAlpha(1.0f);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        for (int i = 0; i < kPrimitivesPerFrame; ++i) draw(float(i % 600), float(i / 600 * 8));
        VertexBuilder_Flush();
        VertexBuilder_EndFrame();
    }
    GR_D3D_Context->Flush();
    const double ns = Elapsed<std::nano>(start);
    state.SetLabel(GR_D3D_Device->BackendName());
    state.counters[figure] = ns / (double(state.iterations()) * kPrimitivesPerFrame);
    Display_Shutdown();
}

void BM_DrawRectangle(benchmark::State& state) {
    RunPrimitives(state, "draw_rectangle_ns", [](float x, float y) { DrawRectangle(x, y, x + 6, y + 6, 0); });
}
void BM_DrawCircle24(benchmark::State& state) {
    RunPrimitives(state, "draw_circle24_ns", [](float x, float y) { GR_Draw_Circle(x, y, 4, 0); });
}
void BM_DrawPointColour(benchmark::State& state) {
    RunPrimitives(state, "draw_point_colour_ns", [](float x, float y) { DrawPointColour(x, y, 0x00FF00); });
}

template <typename F>
void Timed(benchmark::State& state, const char* figure, F f) {
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) f();
    const double ns = Elapsed<std::nano>(start);
    state.counters[figure] = ns / double(state.iterations());
}

constexpr int32_t kCameras = 64;

void BM_CameraGet(benchmark::State& state, bool lastHit) {
    g_CameraManager.Reset();
    for (int32_t i = 0; i < kCameras; ++i) g_CameraManager.CreateCamera();
    int32_t id = 0;
    Timed(state, "camera_get_ns", [&] {
        if (!lastHit) id = (id + 37) % kCameras; // never the last hit
        benchmark::DoNotOptimize(g_CameraManager.GetCamera(id));
    });
    g_CameraManager.Reset();
}

void BM_CameraUpdateFollow(benchmark::State& state) {
    g_CameraManager.Reset();
    auto* instance = new CInstance(0, 100, 100001, -1, false);
    Instance_AddToIdMap(instance);
    CCamera* camera = g_CameraManager.CreateCamera();
    camera->BuildOrthoView(0, 0, 320, 240, 0);
    camera->SetBorder(64, 64);
    camera->SetSpeed(-1, -1);
    camera->SetTarget(instance->id);
    float x = 0;
    Timed(state, "camera_update_follow_ns", [&] {
        x = x > 100000 ? 0 : x + 3;
        instance->i_x = x;
        camera->Update();
    });
    g_CameraManager.Reset();
    Instance_RemoveFromIdMap(instance);
    delete instance;
}

void BM_CameraApply(benchmark::State& state) {
    if (!OpenDevice(state)) return;
    GR_D3D_StartFrame();
    g_CameraManager.Reset();
    CCamera* camera = g_CameraManager.CreateCamera();
    camera->BuildOrthoView(0, 0, 320, 240, 0);
    float x = 0;
    Timed(state, "camera_apply_ns", [&] {
        camera->SetViewX(x += 1);
        camera->MarkDirty();
        camera->Apply();
    });
    g_CameraManager.Reset();
    Display_Shutdown();
}

constexpr char kShaderVertex[] = R"(#version 330 core
layout(location = 0) in vec3 in_Position;
layout(location = 1) in vec4 in_Colour;
layout(location = 2) in vec2 in_TextureCoord;
layout(std140) uniform VertexData { mat4 tx_Matrices[5]; vec4 tx_Lights_Direction[8]; vec4 tx_AmbientColour; };
out vec2 v_uv;
void main() { gl_Position = tx_Matrices[4] * vec4(in_Position, 1.0); v_uv = in_TextureCoord; }
)";
constexpr char kShaderPixel[] = R"(#version 330 core
layout(std140) uniform PixelData { vec4 u_tint; vec4 u_offset; float tx_FogStart; vec4 tx_FogColour; };
uniform sampler2D tx_BaseTexture;
in vec2 v_uv;
out vec4 o;
void main() { o = u_tint * texture(tx_BaseTexture, v_uv + u_offset.xy); }
)";

// The shader table from a written file's SHDR chunk holding one shader, as a game loads it; the
// file's image stays in *image while the table uses it. False (the benchmark skipped and the device
// shut) when the shader does not load.
bool LoadOneShader(benchmark::State& state, const char* name, const char* pixel,
                   std::vector<uint8_t>* image) {
    datafile::DataFileWriter w;
    w.AddShader(name, kShaderVertex, pixel);
    *image = w.Build();
    DataFile_Begin(image->data(), image->size(), "bench");
    ChunkWalk walk(g_DataFile.view);
    DataChunk chunk;
    while (walk.Next(chunk) && chunk.tag != ChunkTag("SHDR")) {
    }
    if (chunk.tag != ChunkTag("SHDR") || !Shader_Load(chunk) || Shader_Get(0)->errorText) {
        state.SkipWithError("the shader did not load");
        Display_Shutdown();
        return false;
    }
    return true;
}

void BM_ShaderCycle(benchmark::State& state) {
    if (!OpenDevice(state)) return;
    std::vector<uint8_t> image;
    if (!LoadOneShader(state, "sh_tint", kShaderPixel, &image)) return;
    const double tint = Shader_GetUniformIndex(Shader_Get(0), "u_tint");
    const double offset = Shader_GetUniformIndex(Shader_Get(0), "u_offset");
    GR_D3D_StartFrame();
    struct Vertex {
        float u, v;
        uint32_t colour;
        float x, y, z;
    };
    const Vertex quad[6] = {{0, 0, ~0u, 0, 0, 0},   {1, 0, ~0u, 32, 0, 0}, {1, 1, ~0u, 32, 32, 0},
                            {1, 1, ~0u, 32, 32, 0}, {0, 1, ~0u, 0, 32, 0}, {0, 0, ~0u, 0, 0, 0}};
    RValue tintArgs[5], offsetArgs[3];
    RValue_InitReal(&tintArgs[0], tint);
    RValue_InitReal(&offsetArgs[0], offset);
    int n = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        ++n;
        ShaderSet(0);
        for (int k = 1; k < 5; ++k) RValue_InitReal(&tintArgs[k], (n & 255) / 255.0);
        ShaderSetUniformF(5, tintArgs);
        RValue_InitReal(&offsetArgs[1], n * 0.001);
        RValue_InitReal(&offsetArgs[2], 0.5);
        ShaderSetUniformF(3, offsetArgs);
        memcpy(VertexBuilder_AllocVertices(PRIM_TRIANGLELIST, nullptr, 24, 6), quad, sizeof quad);
        ShaderReset();
        if ((n & 1023) == 0) VertexBuilder_EndFrame();
    }
    GR_D3D_Context->Flush();
    const double ns = Elapsed<std::nano>(start);
    state.SetLabel(GR_D3D_Device->BackendName());
    state.counters["shader_cycle_ns"] = ns / double(state.iterations());
    Shader_FreeAll();
    Display_Shutdown();
}

// The position-and-colour format of the vertex-buffer figures (stride 12).
uint32_t PositionColourFormat() {
    VertexFormat* f = VertexFormat_Begin();
    VertexFormat_AddElement(f, VERTEX_TYPE_FLOAT2, VERTEX_USAGE_POSITION, 1);
    VertexFormat_AddElement(f, VERTEX_TYPE_COLOUR, VERTEX_USAGE_COLOUR, 2);
    return static_cast<uint32_t>(VertexFormat_End(f));
}

constexpr int kVerticesPerBegin = 10000;

void BM_VertexWriteTyped(benchmark::State& state) {
    const auto format = static_cast<int32_t>(PositionColourFormat());
    const int32_t id = VertexBuffer_Create(32768);
    int n = 0;
    Timed(state, "vertex_write_typed_ns", [&] {
        if (n++ % kVerticesPerBegin == 0) VertexBegin(id, format);
        VertexPosition(id, float(n & 1023), float(n >> 10));
        VertexColour(id, n & 0xFFFFFF, 1.0);
    });
    VertexBuffer_FreeAll();
    VertexFormat_FreeAll();
}

void BM_VertexWriteChecked(benchmark::State& state) {
    if (Function_Find("vertex_position") < 0) VertexBufferFunctions_Register();
    Function_SetChecked(true);
    const int32_t position = Function_Find("vertex_position");
    const int32_t colour = Function_Find("vertex_colour");
    const auto format = static_cast<int32_t>(PositionColourFormat());
    const int32_t id = VertexBuffer_Create(32768);
    RValue positionArgs[3], colourArgs[3], result;
    RValue_InitReal(&positionArgs[0], id);
    RValue_InitReal(&colourArgs[0], id);
    RValue_InitReal(&colourArgs[2], 1.0);
    RValue_InitUndefined(&result);
    RValue* positionPointers[3] = {&positionArgs[0], &positionArgs[1], &positionArgs[2]};
    RValue* colourPointers[3] = {&colourArgs[0], &colourArgs[1], &colourArgs[2]};
    int n = 0;
    Timed(state, "vertex_write_checked_ns", [&] {
        if (n++ % kVerticesPerBegin == 0) VertexBegin(id, format);
        RValue_InitReal(&positionArgs[1], n & 1023);
        RValue_InitReal(&positionArgs[2], n >> 10);
        RValue_InitReal(&colourArgs[1], n & 0xFFFFFF);
        Builtin_CallByIndex(nullptr, nullptr, result, 3, position, positionPointers);
        Builtin_CallByIndex(nullptr, nullptr, result, 3, colour, colourPointers);
    });
    VertexBuffer_FreeAll();
    VertexFormat_FreeAll();
}

void BM_VertexSubmit10k(benchmark::State& state, bool frozen) {
    if (!OpenDevice(state)) return;
    GR_D3D_StartFrame();
    const auto format = static_cast<int32_t>(PositionColourFormat());
    const int32_t id = VertexBuffer_Create(32768);
    VertexBegin(id, format);
    for (int i = 0; i < 10000; ++i) {
        VertexPosition(id, float(i % 640), float((i * 7) % 480));
        VertexColour(id, 0xFFFFFF, 1.0);
    }
    VertexEnd(id);
    if (frozen && VertexBuffer_Freeze(VertexBuffer_Get(id)) != 0) {
        state.SkipWithError("the buffer did not freeze");
        Display_Shutdown();
        return;
    }
    int n = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        VertexSubmit(id, PRIM_TRIANGLELIST, -1, 0, -1);
        VertexBuilder_Flush();
        if ((++n & 63) == 0) VertexBuilder_EndFrame();
    }
    GR_D3D_Context->Flush();
    const double us = Elapsed<std::micro>(start);
    state.SetLabel(GR_D3D_Device->BackendName());
    state.counters["vertex_submit_10k_us"] = us / double(state.iterations());
    VertexBuffer_FreeAll();
    VertexFormat_FreeAll();
    Display_Shutdown();
}

// A 64 x 64 white page for the textured figures -> its index.
int32_t WhitePage() {
    static uint32_t texels[64 * 64];
    for (uint32_t& t : texels) t = 0xFFFFFFFFu;
    return TexturePage_CreateFromPixels(64, 64, texels, sizeof texels, TEXFMT_RGBA8, 0);
}

void BM_TextureDrawEntry(benchmark::State& state) {
    static int32_t page = -1;
    static TPageEntry entry;
    RunPrimitives(state, "texture_draw_entry_ns", [](float x, float y) {
        if (page < 0 || !TexturePage_Find(page)) {
            page = WhitePage();
            entry = {2, 2, 28, 28, 2, 2, 28, 28, 32, 32, static_cast<int16_t>(page)};
        }
        GR_Texture_DrawEntry(&entry, 16, 16, x, y, 1.5f, 1.5f, 0.5f, 0x80FF80, 0.75f);
    });
    page = -1;
}

void BM_SurfaceSetResetPair(benchmark::State& state) {
    if (!OpenDevice(state)) return;
    GR_D3D_StartFrame();
    const int32_t surface = GR_Surface_Create(256, 256, -1, TEXFMT_RGBA8);
    const int32_t page = WhitePage();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        SurfaceSetTarget(surface, -1);
        GR_Texture_Draw(page, 0, 0, 10, 10, 1, 1, 0, 0xFFFFFF, 1);
        SurfaceResetTarget();
    }
    VertexBuilder_Flush();
    const double us = Elapsed<std::micro>(start);
    state.SetLabel(GR_D3D_Device->BackendName());
    state.counters["surface_set_reset_pair_us"] = us / double(state.iterations());
    TexturePage_Unload(page);
    Display_Shutdown();
}

void BM_WindowToRoom2Views(benchmark::State& state) {
    if (!OpenDevice(state)) return;
    g_CameraManager.Reset();
    CRoom room;
    room.m_enableViews = true;
    const int ports[2][4] = {{0, 0, 640, 480}, {320, 0, 320, 240}};
    for (int n = 0; n < 2; ++n) {
        RoomView& v = room.m_views[n];
        v.visible = true;
        v.xport = ports[n][0], v.yport = ports[n][1], v.wport = ports[n][2], v.hport = ports[n][3];
        CameraViewRecord record{100 * n, 50 * n, ports[n][2], ports[n][3], 32, 32, -1, -1, -1};
        v.cameraID = g_CameraManager.CreateFromRoomView(record)->GetId();
    }
    CRoom* saved = CurrentRoom;
    CurrentRoom = &room;
    ViewPorts_RecordRoomViews();
    int32_t i = 0, x = 0, y = 0;
    Timed(state, "window_to_room_2views_ns", [&] {
        ++i;
        WindowToRoom(i % 640, (i / 7) % 480, true, &x, &y);
        benchmark::DoNotOptimize(x);
    });
    CurrentRoom = saved;
    g_CameraManager.Reset();
    Display_Shutdown();
}

// 300 frames of 5 ms of work each, paced by sleeping to 60 a second: how far the real interval
// between the ends of two waits strays from 16,667 us, on average and at worst.
void BM_PacingJitter(benchmark::State& state) {
    Timing_Init();
    FramePacing_Reset();
    const int32_t method = g_TimingMethod;
    g_TimingMethod = 1;
    g_TargetFrameRate = 60;
    g_FrameRateLimited = true;
    double mean = 0, worst = 0;
    for (auto _ : state) {
        int64_t last = -1, total = 0, count = 0, largest = 0;
        for (int frame = 0; frame < 301; ++frame) {
            const int64_t workEnd = Timing_Time() + 5000;
            while (Timing_Time() < workEnd) {
            }
            Timing_PaceFrame();
            const int64_t now = Timing_Time();
            if (last >= 0) {
                const int64_t off = std::llabs(now - last - 16667);
                total += off, ++count;
                largest = std::max(largest, off);
            }
            last = now;
        }
        mean = double(total) / double(count);
        worst = double(largest);
    }
    state.counters["pacing_jitter_us"] = mean;
    state.counters["pacing_jitter_us_max"] = worst;
    g_TimingMethod = method;
    FramePacing_Reset();
}

// Whole frame draws of an empty room through the application surface at 1280 x 720.
void BM_FrameDraw(benchmark::State& state, int views) {
    if (!OpenDevice(state, 1280, 720)) return;
    g_CameraManager.Reset();
    Camera_CreateDefault();
    g_AppSurfaceState = AppSurfaceState{};
    g_AppSurfaceState.width = 1280, g_AppSurfaceState.height = 720;
    CRoom room;
    room.m_width = 1280, room.m_height = 720;
    room.m_clearDisplayBuffer = true;
    room.m_enableViews = views > 0;
    for (int n = 0; n < views; ++n) {
        RoomView& v = room.m_views[n];
        v.visible = true;
        v.xport = 640 * (n % 2), v.yport = 360 * (n / 2), v.wport = 640, v.hport = 360;
        CameraViewRecord record{100 * n, 50 * n, 640, 360, 32, 32, -1, -1, -1};
        v.cameraID = g_CameraManager.CreateFromRoomView(record)->GetId();
    }
    CRoom* saved = CurrentRoom;
    CurrentRoom = &room;
    state.SetLabel(GR_D3D_Device->BackendName());
    const auto start = std::chrono::steady_clock::now();
    GR_D3D_StartFrame();
    for (auto _ : state) {
        Runner_DrawFrame();
        VertexBuilder_Flush();
    }
    const double us = Elapsed<std::micro>(start);
    state.counters[views ? "frame_draw_4views_us" : "frame_draw_empty_us"] = us / double(state.iterations());
    CurrentRoom = saved;
    g_AppSurfaceState = AppSurfaceState{};
    g_CameraManager.Reset();
    Display_Shutdown();
}

// The Draw walk over 10,000 sprite elements of one room layer.
void BM_LayerWalk10kSprites(benchmark::State& state) {
    if (!OpenDevice(state, 1280, 720)) return;
    const int32_t page = WhitePage();
    TPageEntry entry = {0, 0, 16, 16, 0, 0, 16, 16, 16, 16, static_cast<int16_t>(page)};
    const int32_t spriteIndex = Sprite_AddNew("spr_walk");
    CSprite* sprite = Sprite_Get(spriteIndex);
    sprite->width = sprite->height = 16;
    sprite->cullRadius = 16;
    sprite->frameCount = 1;
    sprite->frames.push_back(&entry);
    auto* room = new CRoom();
    room->m_width = 1280, room->m_height = 720;
    Room_SetRunningRoom(Room_Add(), room);
    CRoom* saved = CurrentRoom;
    CurrentRoom = room;
    RoomLayer* layer = Layer_CreateLayer(room, 0, "sprites", LAYER_KIND_ROOM);
    for (int i = 0; i < 10000; ++i) {
        auto* e = ElementPool::Take<LayerSpriteElement>();
        e->sprite_index = spriteIndex;
        e->x = float((i * 37) % 1264), e->y = float((i * 53) % 704);
        Layer_AddElement(room, layer, e, false);
    }
    const ViewCullRect view = g_ViewCullRect;
    g_ViewCullRect = {0, 0, 1280, 720};
    state.SetLabel(GR_D3D_Device->BackendName());
    GR_D3D_StartFrame();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        Layer_DrawLayers(LAYER_KIND_ROOM);
        VertexBuilder_EndFrame();
    }
    const double us = Elapsed<std::micro>(start);
    state.counters["layer_walk_10k_sprites_us"] = us / double(state.iterations());
    g_ViewCullRect = view;
    CurrentRoom = saved;
    Room_FreeAll();
    sprite->frames.clear();
    Sprite_Delete(spriteIndex);
    TexturePage_Unload(page);
    Display_Shutdown();
}

// Times one element draw a round, flushed and the frame ended each time, into the counter.
template <typename Draw>
void TimeElementDraws(benchmark::State& state, const char* counter, Draw draw) {
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        draw();
        VertexBuilder_Flush();
        VertexBuilder_EndFrame();
    }
    const double us = Elapsed<std::micro>(start);
    state.SetLabel(GR_D3D_Device->BackendName());
    state.counters[counter] = us / double(state.iterations());
}

void BM_TextElementClipped(benchmark::State& state) {
    if (!OpenDevice(state)) return;
    GR_D3D_StartFrame();
    std::string text;
    while (text.size() < 200) text += "word ";
    text.resize(200);
    LayerTextElement element;
    element.text = text.c_str();
    element.wrap = true;
    element.frame_width = 120, element.frame_height = 30;
    element.x = element.y = 40;
    RoomLayer layer;
    TimeElementDraws(state, "text_element_clipped_us", [&] { Layer_DrawTextElement(&layer, &element); });
    Display_Shutdown();
}

void BM_SequenceElement20Tracks(benchmark::State& state) {
    if (!OpenDevice(state)) return;
    GR_D3D_StartFrame();
    Sequence_RegisterDrawHooks();
    const int32_t page = WhitePage();
    TPageEntry entry = {0, 0, 16, 16, 0, 0, 16, 16, 16, 16, static_cast<int16_t>(page)};
    CSprite* sprite = Sprite_Get(Sprite_AddNew("spr_bench_track"));
    sprite->width = sprite->height = 16;
    sprite->frameCount = 1;
    sprite->frames.push_back(&entry);
    CSequence* sequence = SequenceManager::CreateSequence();
    sequence->m_length = 60;
    CSequenceInstance* instance = SequenceManager::CreateInstance();
    instance->m_sequence = sequence->m_index;
    instance->m_headPosition = 30;
    std::unique_ptr<TrackEvalNode>* node = &instance->m_activeTracks;
    for (int i = 0; i < 20; ++i) {
        CSequenceBaseTrack* track =
            sequence->AddTrack(std::make_unique<CSequenceBaseTrack>(SEQUENCE_TRACK_GRAPHIC));
        for (int k = 0; k < 6; ++k) {
            auto key = std::make_unique<CGraphicTrackKey>();
            key->m_spriteIndex = sprite->index;
            track->GetKeyframeStore()->AddKeyframe(float(k * 10), 10, false)->SetChannel(0, std::move(key));
        }
        *node = std::make_unique<TrackEvalNode>();
        (*node)->m_values.matrix.m[12] = float(i * 8);
        node = &(*node)->m_nextNode;
    }
    LayerSequenceElement element;
    element.instance = instance->m_index;
    element.x = 20, element.image_angle = 30;
    RoomLayer layer;
    TimeElementDraws(state, "sequence_element_20tracks_us",
                     [&] { Layer_DrawSequenceElement(&layer, &element); });
    SequenceManager::Clear();
    Sprite_FreeAll();
    TexturePage_Unload(page);
    Display_Shutdown();
}

constexpr char kFilterPixel[] = R"(#version 330 core
layout(std140) uniform PixelData { vec2 tx_pSurfaceTexelSize; float tx_pTime; };
uniform sampler2D tx_BaseTexture;
in vec2 v_uv;
out vec4 o;
void main() {
    vec4 c = texture(tx_BaseTexture, v_uv + tx_pSurfaceTexelSize * sin(tx_pTime));
    o = vec4(c.a - c.rgb, c.a);
}
)";

// Whole frame draws of a 1280 x 720 room with one layer, with a full-screen filter on it or not.
void BM_LayerFrame(benchmark::State& state, bool filter) {
    if (!OpenDevice(state, 1280, 720)) return;
    std::vector<uint8_t> image;
    if (!LoadOneShader(state, "fx_bench_shader", kFilterPixel, &image)) return;
    g_CameraManager.Reset();
    Camera_CreateDefault();
    g_AppSurfaceState = AppSurfaceState{};
    g_AppSurfaceState.width = 1280, g_AppSurfaceState.height = 720;
    CRoom room;
    room.m_width = 1280, room.m_height = 720;
    room.m_clearDisplayBuffer = true;
    RoomLayer* layer = Layer_CreateLayer(&room, 0, "Fx", LAYER_KIND_ROOM);
    EffectType* type = EffectType_MakeDefault("fx_bench");
    g_EffectsManager.Types().Insert("fx_bench", type);
    if (filter && layer) {
        RValue effect;
        effect.flags = 0;
        effect.kind = VALUE_OBJECT;
        effect.pObj = new EffectInstance(new FilterHost(0, type), type);
        layer->SetEffect(&effect);
        room.AddEffectLayer(layer->id);
    }
    CRoom* saved = CurrentRoom;
    CurrentRoom = &room;
    state.SetLabel(GR_D3D_Device->BackendName());
    const auto start = std::chrono::steady_clock::now();
    GR_D3D_StartFrame();
    for (auto _ : state) {
        g_EffectsManager.Step();
        Runner_DrawFrame();
        VertexBuilder_Flush();
    }
    GR_D3D_Context->Flush();
    const double us = Elapsed<std::micro>(start);
    state.counters[filter ? "filter_layer_frame_us" : "plain_layer_frame_us"] =
        us / double(state.iterations());
    RValue undefined;
    RValue_InitUndefined(&undefined);
    if (layer) layer->SetEffect(&undefined);
    CurrentRoom = saved;
    g_AppSurfaceState = AppSurfaceState{};
    g_CameraManager.Reset();
    g_EffectsManager.Reset();
    Shader_FreeAll();
    Display_Shutdown();
}

void BM_SpriteFindByName(benchmark::State& state) {
    constexpr int kSprites = 10000;
    std::vector<std::string> names;
    for (int i = 0; i < kSprites; ++i) {
        names.push_back("spr_bench_" + std::to_string(i));
        Sprite_AddNew(names.back().c_str());
    }
    size_t next = 0;
    int64_t found = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        found += Sprite_FindByName(names[next].c_str());
        next = (next * 7919 + 1) % names.size(); // spread over the table, not its order
    }
    const double ns = Elapsed<std::nano>(start);
    benchmark::DoNotOptimize(found);
    state.counters["sprite_find_by_name_ns"] = ns / double(state.iterations());
    Sprite_FreeAll();
}

// Takes every finished record off the asynchronous list as the step does -> the Image Loaded
// events among them (their maps are left to the caller).
int DeliverImageLoaded() {
    int events = 0;
    DrainFinishedRequests([&](int32_t event, int32_t) { events += event == 60; });
    return events;
}

void BM_SpriteAddExt100Png(benchmark::State& state) {
    if (!OpenDevice(state)) return;
    constexpr int kCalls = 100;
    char pattern[] = "/tmp/skarrow_bench_sprite_add_XXXXXX";
    const std::string folder = mkdtemp(pattern);
    SaveArea_SetRoot(folder.c_str());
    std::vector<uint32_t> texels(64 * 64);
    for (size_t i = 0; i < texels.size(); ++i) texels[i] = 0xFF000000u | uint32_t(i * 2654435761u >> 8);
    if (!write_png_file("picture.png", reinterpret_cast<const uint8_t*>(texels.data()), 64, 64, -1)) {
        state.SkipWithError("the PNG could not be written");
        return;
    }
    AsyncRequests_Init();
    JobManager_Create();
    TextureLoadManager& manager = TheTextureLoadManager();
    const auto installed = manager.imageDone;
    manager.imageDone = Sprite_OnImageRequestDone;
    double ms = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kCalls; ++i) Sprite_AddExt("picture.png", 1, 0, 0, false);
        int events = 0;
        while (events < kCalls) {
            manager.Update();
            g_pJobManager->RunMainThreadJobs(1000);
            events += DeliverImageLoaded();
        }
        ms += Elapsed<std::milli>(start);
        state.PauseTiming();
        Sprite_FreeAll();
        Ds_DestroyAll(); // the events' maps
        state.ResumeTiming();
    }
    state.counters["sprite_add_ext_100_png_ms"] = ms / double(state.iterations());
    manager.imageDone = installed;
    manager.Clear();
    delete g_pJobManager;
    g_pJobManager = nullptr;
    AsyncRequests_Init();
    Ds_DestroyAll();
    SaveArea_SetRoot("");
    std::filesystem::remove_all(folder);
    Display_Shutdown();
}

void BM_TextureGroupAdd100Sprites(benchmark::State& state) {
    if (!OpenDevice(state)) return;
    char pattern[] = "/tmp/skarrow_bench_texturegroup_XXXXXX";
    const std::string folder = mkdtemp(pattern);
    SaveArea_SetRoot(folder.c_str());
    std::vector<uint32_t> texels(256 * 256, 0xFF336699u);
    if (!write_png_file("page.png", reinterpret_cast<const uint8_t*>(texels.data()), 256, 256, -1)) {
        state.SkipWithError("the PNG could not be written");
        return;
    }
    std::string style = "{\"sprites\": {";
    for (int i = 0; i < 100; ++i) {
        const int x = i % 8 * 32, y = i / 8 % 8 * 32;
        style += (i ? ", " : "") + std::string("\"spr_") + std::to_string(i) +
                 "\": {\"width\": 32, \"height\": 32, \"xoffset\": 16, \"yoffset\": 16, \"bbox_left\": 2, "
                 "\"bbox_right\": 29, \"frame_speed\": 15, \"frames\": [{\"x\": " +
                 std::to_string(x) + ", \"y\": " + std::to_string(y) + "}, {\"x\": " + std::to_string(x) +
                 ", \"y\": " + std::to_string(y) + "}, {\"x\": " + std::to_string(x) +
                 ", \"y\": " + std::to_string(y) + "}]}";
    }
    style += "}}";
    RValue result;
    RValue_InitUndefined(&result);
    RValue args[3];
    RValue_InitUndefined(&args[0]);
    RValue_InitUndefined(&args[1]);
    RValue_InitUndefined(&args[2]);
    RValue_SetString(&args[0], "bench_group");
    RValue_SetString(&args[1], "page.png");
    RValue_SetString(&args[2], style.c_str());
    double ms = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        F_TextureGroupAdd(result, nullptr, nullptr, 3, args);
        ms += Elapsed<std::milli>(start);
        state.PauseTiming();
        F_TextureGroupDelete(result, nullptr, nullptr, 1, args);
        state.ResumeTiming();
    }
    state.counters["texturegroup_add_100_sprites_ms"] = ms / double(state.iterations());
    for (RValue& a : args) RValue_Release(&a);
    RValue_Release(&result);
    Sprite_FreeAll();
    SaveArea_SetRoot("");
    std::filesystem::remove_all(folder);
    Display_Shutdown();
}

void BM_TextureGetUVs(benchmark::State& state) {
    if (!OpenDevice(state)) return;
    std::vector<uint32_t> texels(256 * 256, 0xFFFFFFFFu);
    const int32_t page =
        TexturePage_CreateFromPixels(256, 256, texels.data(), uint32_t(texels.size() * 4), TEXFMT_RGBA8, 0);
    TPageEntry entry{32, 64, 48, 40, 2, 3, 44, 36, 48, 40, int16_t(page)};
    TPageEntry_Register(&entry);
    RValue result, arg;
    RValue_InitUndefined(&result);
    RValue_InitPtr(&arg, &entry);
    double sum = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        F_TextureGetUVs(result, nullptr, nullptr, 1, &arg);
        sum += result.pArray->items[2].val;
        RValue_Release(&result);
    }
    const double ns = Elapsed<std::nano>(start);
    benchmark::DoNotOptimize(sum);
    state.counters["texture_get_uvs_ns"] = ns / double(state.iterations());
    TPageEntry_Unregister(&entry);
    TexturePage_Unload(page);
    Display_Shutdown();
}

void BM_VectorCacheMaintain10k(benchmark::State& state) {
    constexpr int32_t kKeys = 1000, kEntries = 10000, kBytes = 1000 - kVectorCacheEntryOverhead;
    double us = 0, left = 0;
    for (auto _ : state) {
        state.PauseTiming();
        VectorSpriteCache_Reset();
        VectorCacheIndex index;
        index.Init(kKeys);
        std::vector<VectorCacheKey*> keys(kKeys);
        for (int32_t k = 0; k < kKeys; ++k) {
            keys[size_t(k)] = new VectorCacheKey;
            keys[size_t(k)]->hashSource = uint64_t(k) * 0x9E3779B97F4A7C15ull;
            keys[size_t(k)]->values[0] = uint16_t(k);
            index.Insert(keys[size_t(k)]);
        }
        for (int32_t e = 0; e < kEntries; ++e) {
            g_VectorSpriteCache.frame = e;
            VectorSpriteCache_Add(keys[size_t(e % kKeys)], nullptr, kBytes / 8, 8, 1.0f);
        }
        g_VectorSpriteCache.limit = g_VectorSpriteCache.used / 2; // as if lowered without its prune
        const auto start = std::chrono::steady_clock::now();
        state.ResumeTiming();
        VectorSpriteCache_Prune(kEntries + 2000);
        state.PauseTiming();
        us += Elapsed<std::micro>(start);
        left = g_VectorSpriteCache.used;
        VectorSpriteCache_Reset();
        index.Free();
        state.ResumeTiming();
    }
    state.counters["vector_cache_maintain_10k_us"] = us / double(state.iterations());
    state.counters["cache_bytes_left"] = left;
}

void BM_SkeletonGetFrame(benchmark::State& state) {
    if (Function_Find("skeleton_animation_get_frame") < 0) GraphicsFunctions_Register();
    const int32_t id = Function_Find("skeleton_animation_get_frame");
    const std::string atlas = datafile::AtlasText(skeleton_test::ManyBonesAtlas());
    const std::string json = datafile::SkeletonJsonText(skeleton_test::ManyBonesSkeleton(50, 40, 10));
    CSprite* sprite = Sprite_Get(Sprite_AddNew("spr_bench_skeleton"));
    sprite->type = SPRITE_TYPE_SKELETON;
    sprite->playbackSpeed = 30;
    sprite->playbackSpeedType = SPRITE_SPEED_PER_SECOND;
    auto* skeleton = new CSkeletonSprite();
    std::string error;
    skeleton->atlas = skel::Atlas::Read(atlas.data(), atlas.size(), "", nullptr, &error);
    skeleton->reader = std::make_unique<skel::SkeletonJson>(skeleton->atlas.get());
    skeleton->data = skeleton->reader->ReadSkeletonData(json.data(), json.size());
    sprite->skeleton = skeleton;
    if (!skeleton->data) {
        state.SkipWithError("the skeleton does not read");
        Sprite_FreeAll();
        return;
    }
    const SkeletonInstanceHooks saved = g_SkeletonInstanceHooks;
    World_RegisterHooks(); // an instance's frame, sprite, scales and angle as the game gives them
    g_SkeletonInstanceHooks.gameFps = [] { return 60.0; };
    auto* instance = new CInstance(0, 0, 100003, -1, false);
    instance->i_spriteindex = sprite->index;
    RValue track, result;
    RValue_InitReal(&track, 0);
    RValue_InitUndefined(&result);
    RValue* args[1] = {&track};
    int n = 0;
    Timed(state, "skeleton_get_frame_ns", [&] {
        instance->i_imageindex = float(n++ % 30);
        Builtin_CallByIndex(instance, instance, result, 1, id, args);
    });
    benchmark::DoNotOptimize(result.val);
    delete instance;
    g_SkeletonInstanceHooks = saved;
    Sprite_FreeAll();
}

} // namespace

BENCHMARK(BM_LayerWalk10kSprites)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TextElementClipped);
BENCHMARK(BM_SequenceElement20Tracks);
BENCHMARK(BM_VertexWriteTyped);
BENCHMARK(BM_VertexWriteChecked);
BENCHMARK_CAPTURE(BM_VertexSubmit10k, unfrozen, false);
BENCHMARK_CAPTURE(BM_VertexSubmit10k, frozen, true);
BENCHMARK(BM_TextureDrawEntry);
BENCHMARK(BM_SurfaceSetResetPair);
BENCHMARK_CAPTURE(BM_FrameDraw, empty, 0);
BENCHMARK_CAPTURE(BM_FrameDraw, four_views, 4);
BENCHMARK_CAPTURE(BM_LayerFrame, filter, true);
BENCHMARK_CAPTURE(BM_LayerFrame, plain, false);
BENCHMARK(BM_WindowToRoom2Views);
BENCHMARK(BM_PacingJitter)->Iterations(1);
BENCHMARK_CAPTURE(BM_CameraGet, last_hit, true);
BENCHMARK_CAPTURE(BM_CameraGet, scan64, false);
BENCHMARK(BM_CameraUpdateFollow);
BENCHMARK(BM_CameraApply);
BENCHMARK(BM_RenderStateSetApply);
BENCHMARK(BM_MatrixMultiply);
BENCHMARK(BM_DrawRectangle);
BENCHMARK(BM_DrawCircle24);
BENCHMARK(BM_DrawPointColour);
BENCHMARK(BM_ShaderCycle);
BENCHMARK(BM_SpriteFindByName);
BENCHMARK(BM_SpriteAddExt100Png)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextureGroupAdd100Sprites)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextureGetUVs);
BENCHMARK(BM_VectorCacheMaintain10k);
BENCHMARK(BM_SkeletonGetFrame);
