// libFuzzer target: the skeletal-animation kit's two readers. The input is an atlas text, a zero
// byte and a skeleton JSON text (without a zero byte, the whole input is tried as each). What the
// readers accept is then used as the sprite side uses it: every skin set, every animation played
// and mixed, world transforms, bounds and hit tests, world vertices and clipping of what slots show.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/skeleton/animation.h"
#include "platform/skeleton/animation_state.h"
#include "platform/skeleton/atlas.h"
#include "platform/skeleton/attachment.h"
#include "platform/skeleton/clipper.h"
#include "platform/skeleton/skeleton.h"
#include "platform/skeleton/skeleton_bounds.h"
#include "platform/skeleton/skeleton_data.h"
#include "platform/skeleton/skeleton_json.h"
#include "platform/skeleton/skin.h"

namespace {

size_t g_heard = 0; // what the listener read of each event

void Draw(skel::Skeleton& skeleton, skel::Clipper& clipper) {
    std::vector<float> world;
    const uint32_t quad[6] = {0, 1, 2, 2, 3, 0};
    for (skel::Slot* slot : skeleton.drawOrder) {
        skel::Attachment* a = slot->attachment;
        if (!a) {
            clipper.ClipEnd(*slot);
            continue;
        }
        switch (a->type) {
        case skel::AttachmentType::Region: {
            auto* region = static_cast<skel::RegionAttachment*>(a);
            world.resize(8);
            region->ComputeWorldVertices(*slot->bone, world.data());
            if (clipper.IsClipping()) clipper.ClipTriangles(world.data(), 4, quad, 6, region->uvs);
            break;
        }
        case skel::AttachmentType::Mesh: {
            auto* mesh = static_cast<skel::MeshAttachment*>(a);
            world.resize(mesh->vertices.size());
            mesh->ComputeWorldVertices(*slot, world.data());
            if (clipper.IsClipping()) {
                clipper.ClipTriangles(world.data(), mesh->VertexCount(), mesh->triangles.data(),
                                      mesh->triangles.size(), mesh->uvs.data());
            }
            break;
        }
        case skel::AttachmentType::Clipping:
            clipper.ClipStart(*slot, static_cast<skel::ClippingAttachment*>(a));
            continue;
        default: {
            if (a->type == skel::AttachmentType::Point) break;
            auto* vertices = static_cast<skel::VertexAttachment*>(a);
            world.resize(vertices->vertices.size());
            vertices->ComputeWorldVertices(*slot, world.data());
            break;
        }
        }
        clipper.ClipEnd(*slot);
    }
    clipper.ClipEnd();
}

void Use(skel::SkeletonData& data, bool yDown) {
    skel::SetYDown(yDown);
    skel::Skeleton skeleton(&data);
    skel::AnimationStateData mixes(&data);
    mixes.defaultMix = 0.1f;
    skel::AnimationState state(&mixes);
    state.listener = [](skel::AnimationState&, skel::EventType, skel::TrackEntry& entry,
                        const skel::Event* event) {
        if (event) g_heard += event->intValue + event->data->name.size() + entry.trackIndex;
    };
    skel::SkeletonBounds bounds;
    skel::Clipper clipper;
    size_t played = 0;
    for (auto& skin : data.skins) skeleton.SetSkin(skin.get());
    for (auto& animation : data.animations) {
        if (++played > 8) break;
        state.SetAnimation(static_cast<int>(played % 2), animation.get(), played % 3 != 0);
        for (int frame = 0; frame < 3; ++frame) {
            state.Update(0.07f + 0.4f * frame);
            state.Apply(skeleton);
            skeleton.UpdateWorldTransform();
            bounds.Update(skeleton, true);
            bounds.ContainsPoint(1, 1);
            bounds.IntersectsSegment(-100, -100, 100, 100);
            Draw(skeleton, clipper);
        }
    }
    state.SetEmptyAnimation(0, 0.2f);
    state.Update(0.1f);
    state.Apply(skeleton);
    skeleton.SetSlotsToSetupPose();
    state.ClearTracks();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    const char* text = reinterpret_cast<const char*>(bytes);
    const char* zero = static_cast<const char*>(std::memchr(text, 0, size));
    size_t atlasLength = zero ? static_cast<size_t>(zero - text) : size;
    const char* json = zero ? zero + 1 : text;
    size_t jsonLength = zero ? size - atlasLength - 1 : size;

    std::string error;
    std::unique_ptr<skel::Atlas> atlas = skel::Atlas::Read(text, atlasLength, "folder/", nullptr, &error);
    if (!atlas) atlas = std::make_unique<skel::Atlas>();
    skel::SkeletonJson reader(atlas.get());
    std::unique_ptr<skel::SkeletonData> data = reader.ReadSkeletonData(json, jsonLength);
    if (data) Use(*data, size % 2 == 0);
    return 0;
}
