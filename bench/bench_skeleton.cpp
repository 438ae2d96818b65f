// The skeletal-animation kit on a skeleton of the size games use (50 bones, 40 slots, 10
// animations, written by the data-file writer): ms to read its atlas and JSON texts (parse_ms), µs
// per world-transform update (world_transform_us), and µs per posed frame: animation state update
// and apply, then the world transform (pose_frame_us); and ms to load it as a sprite's skeleton
// from its data-file form (texts stored scrambled: restore, parse, pages; entry_load_ms).
// A 30-bone, 20-slot skeleton instance: µs per pose (pose_us), µs per draw into the vertex batch
// on offscreen OpenGL (draw_us), and frames of N instances each posed and drawn, flushed and
// finished by the GPU: µs per instance (frame_instance_us) and how many one 60 fps frame holds
// (instances_per_frame_60fps).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/console.h"
#include "bench_gl_display.h"
#include "gfx/clear.h"
#include "gfx/display.h"
#include "gfx/render_state.h"
#include "gfx/skeleton_instance.h"
#include "gfx/skeleton_sprite.h"
#include "gfx/sprite.h"
#include "gfx/texture.h"
#include "gfx/texture_pages.h"
#include "gfx/tpage_entry.h"
#include "gfx/vertex_builder.h"
#include "platform/gpu/gpu.h"
#include "platform/skeleton/animation_state.h"
#include "platform/skeleton/skeleton.h"
#include "platform/skeleton_fixture.h"

namespace {

// Wall-clock time of a loop over the benchmark's iterations, per iteration, in the given unit.
template <typename Unit, typename Body>
double TimePerIteration(benchmark::State& state, Body body) {
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) body();
    const double total =
        std::chrono::duration<double, Unit>(std::chrono::steady_clock::now() - start).count();
    return state.iterations() ? total / static_cast<double>(state.iterations()) : 0;
}

const std::string& AtlasText() {
    static const std::string text = datafile::AtlasText(skeleton_test::ManyBonesAtlas());
    return text;
}

const std::string& JsonText() {
    static const std::string text = datafile::SkeletonJsonText(skeleton_test::ManyBonesSkeleton(50, 40, 10));
    return text;
}

void BM_ParseSkeleton(benchmark::State& state) {
    if (!skeleton_test::Load(AtlasText(), JsonText()).data) {
        state.SkipWithError("the skeleton does not read");
        return;
    }
    state.counters["parse_ms"] = TimePerIteration<std::milli>(state, [] {
        skeleton_test::Loaded loaded = skeleton_test::Load(AtlasText(), JsonText());
        benchmark::DoNotOptimize(loaded.data.get());
    });
    state.counters["json_kb"] = static_cast<double>(JsonText().size()) / 1e3;
}
BENCHMARK(BM_ParseSkeleton)->Unit(benchmark::kMillisecond);

void BM_LoadSkeletonEntry(benchmark::State& state) {
    const std::vector<uint8_t> json = datafile::SkeletonStoredText(JsonText()),
                               atlas = datafile::SkeletonStoredText(AtlasText());
    const std::vector<uint8_t> records(12 * skeleton_test::ManyBonesAtlas().size(), 0);
    const uint32_t pages = uint32_t(skeleton_test::ManyBonesAtlas().size());
    const CSprite sprite; // no frame entries: the pages get none
    std::vector<uint8_t> jsonCopy, atlasCopy;
    state.counters["entry_load_ms"] = TimePerIteration<std::milli>(state, [&] {
        jsonCopy = json; // the loader restores in place
        atlasCopy = atlas;
        CSkeletonSprite* s =
            CSkeletonSprite_LoadFromEntryPages(jsonCopy.data(), atlasCopy.data(), uint32_t(jsonCopy.size()),
                                               uint32_t(atlasCopy.size()), records.data(), pages, sprite);
        if (!s->IsValid()) state.SkipWithError("the skeleton entry does not load");
        delete s;
    });
}
BENCHMARK(BM_LoadSkeletonEntry)->Unit(benchmark::kMillisecond);

void BM_WorldTransform(benchmark::State& state) {
    skeleton_test::Loaded loaded = skeleton_test::Load(AtlasText(), JsonText());
    skel::SetYDown(true);
    skel::Skeleton skeleton(loaded.data.get());
    state.counters["world_transform_us"] = TimePerIteration<std::micro>(state, [&] {
        skeleton.UpdateWorldTransform();
        benchmark::DoNotOptimize(skeleton.bones.back().worldX);
    });
}
BENCHMARK(BM_WorldTransform);

void BM_PoseFrame(benchmark::State& state) {
    skeleton_test::Loaded loaded = skeleton_test::Load(AtlasText(), JsonText());
    skel::SetYDown(true);
    skel::Skeleton skeleton(loaded.data.get());
    skel::AnimationStateData mixes(loaded.data.get());
    mixes.defaultMix = 0.2f;
    skel::AnimationState animations(&mixes);
    animations.SetAnimation(0, loaded.data->animations[0].get(), true);
    int frame = 0;
    state.counters["pose_frame_us"] = TimePerIteration<std::micro>(state, [&] {
        // A new animation every 30 frames, each mixed in over 12: a third of the frames mix two.
        if (++frame % 30 == 0)
            animations.SetAnimation(0, loaded.data->animations[(frame / 30) % 10].get(), true);
        animations.Update(1 / 60.0f);
        animations.Apply(skeleton);
        skeleton.UpdateWorldTransform();
        benchmark::DoNotOptimize(skeleton.bones.back().worldX);
    });
}
BENCHMARK(BM_PoseFrame);

// A skeleton instance of a 30-bone, 20-slot skeleton posed frame after frame at 60 frames per
// second (animation state, apply, world transform and both bounds): µs per pose (pose_us) and how
// many such instances one 60 fps frame has time to pose (instances_per_frame).
void BM_PoseInstance(benchmark::State& state) {
    static const std::string json = datafile::SkeletonJsonText(skeleton_test::ManyBonesSkeleton(30, 20, 4));
    skeleton_test::Loaded loaded = skeleton_test::Load(AtlasText(), json);
    if (!loaded.data) {
        state.SkipWithError("the skeleton does not read");
        return;
    }
    std::unique_ptr<CSkeletonInstance> skeleton(CSkeletonInstance_Init(loaded.data.get()));
    CSprite sprite;
    sprite.playbackSpeed = 60;
    float frame = 0;
    const double us = TimePerIteration<std::micro>(state, [&] {
        frame = frame >= 59 ? 0 : frame + 1;
        benchmark::DoNotOptimize(skeleton->Update(frame, 1, 1, 15, nullptr, &sprite));
    });
    state.counters["pose_us"] = us;
    state.counters["instances_per_frame"] = us > 0 ? 1e6 / 60 / us : 0;
}
BENCHMARK(BM_PoseInstance);

// ---- drawing on offscreen OpenGL ----

const std::string& InstanceJson() {
    static const std::string text = datafile::SkeletonJsonText(skeleton_test::ManyBonesSkeleton(30, 20, 4));
    return text;
}

// A 1280 x 720 offscreen display and the 30-bone skeleton as a data-file sprite's, its atlas page
// a 256 x 128 texture page of opaque texels.
struct DrawBench {
    static constexpr int kWidth = 1280, kHeight = 720;
    int32_t page = -1;
    TPageEntry entry{};
    std::unique_ptr<CSkeletonSprite> skeleton;
    CSprite sprite;

    bool Start() {
        if (!StartGlDisplay(kWidth, kHeight)) return false;
        SkeletonSprite_Init();
        std::vector<uint32_t> texels(256 * 128, 0xFF80C0FFu);
        page = TexturePage_CreateFromPixels(256, 128, texels.data(), uint32_t(texels.size() * 4),
                                            TEXFMT_RGBA8, 0);
        entry = {0, 0, 256, 128, 0, 0, 256, 128, 256, 128, static_cast<int16_t>(page)};
        std::vector<uint8_t> json = datafile::SkeletonStoredText(InstanceJson()),
                             atlas = datafile::SkeletonStoredText(AtlasText());
        skeleton.reset(CSkeletonSprite_LoadFromEntry(json.data(), atlas.data(), uint32_t(json.size()),
                                                     uint32_t(atlas.size()), 0, 256, 128, &entry));
        sprite.playbackSpeed = 60;
        return skeleton->IsValid();
    }
    void Stop() {
        skeleton.reset();
        TexturePage_Unload(page);
        Display_Shutdown();
    }
};

void BM_DrawInstance(benchmark::State& state) {
    DrawBench bench;
    if (!bench.Start()) {
        bench.Stop();
        state.SkipWithError("no OpenGL display here");
        return;
    }
    std::unique_ptr<CSkeletonInstance> instance(CSkeletonInstance_Init(bench.skeleton->data.get()));
    instance->Update(10, 1, 1, 15, nullptr, &bench.sprite);
    int n = 0;
    const double us = TimePerIteration<std::micro>(state, [&] {
        bench.skeleton->DrawSkeleton(instance->GetSkeleton(), float(100 + n % 1000), 300, 0xFFFFFF, 1.0f, 15);
        if (++n % 100 == 0) VertexBuilder_Flush();
    });
    VertexBuilder_Flush();
    GR_D3D_Context->Finish();
    state.counters["draw_us"] = us;
    instance.reset();
    bench.Stop();
}
BENCHMARK(BM_DrawInstance);

// Frames of N instances of their own, each posed for its next frame and drawn at its place.
void BM_PoseAndDrawFrame(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    DrawBench bench;
    if (!bench.Start()) {
        bench.Stop();
        state.SkipWithError("no OpenGL display here");
        return;
    }
    std::vector<std::unique_ptr<CSkeletonInstance>> instances;
    for (int i = 0; i < count; ++i)
        instances.emplace_back(CSkeletonInstance_Init(bench.skeleton->data.get()));
    int frame = 0;
    const double us = TimePerIteration<std::micro>(state, [&] {
        ++frame;
        Graphics_Clear(0, 1.0f, 0, kClearColour);
        for (int i = 0; i < count; ++i) {
            CSkeletonInstance& s = *instances[size_t(i)];
            s.Update(float((frame + i) % 60), 1, 1, float(i % 360), nullptr, &bench.sprite);
            bench.skeleton->DrawSkeleton(s.GetSkeleton(), float(40 + (i * 97) % 1200),
                                         float(40 + (i * 53) % 640), 0xFFFFFF, 1.0f, float(i % 360));
        }
        VertexBuilder_Flush();
        VertexBuilder_EndFrame();
        GR_D3D_Context->Finish();
    });
    state.counters["frame_ms"] = us / 1e3;
    state.counters["frame_instance_us"] = us / count;
    state.counters["instances_per_frame_60fps"] = us > 0 ? count * (1e6 / 60) / us : 0;
    instances.clear();
    bench.Stop();
}
BENCHMARK(BM_PoseAndDrawFrame)->Arg(200)->Unit(benchmark::kMillisecond);

} // namespace
