// The skeletal-animation kit's two readers: atlas texts and skeleton JSON texts written by the
// data-file writer, read back field by field, and damaged texts refused with a message.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/skeleton/animation.h"
#include "platform/skeleton/atlas.h"
#include "platform/skeleton/attachment.h"
#include "platform/skeleton/skeleton.h"
#include "platform/skeleton/skin.h"
#include "skeleton_fixture.h"

using namespace skel;
using datafile::AtlasPageDef;
using datafile::SkeletonDef;

namespace {

std::vector<std::string> g_created, g_disposed;

class AtlasHooks : public ::testing::Test {
protected:
    void SetUp() override {
        g_created.clear(), g_disposed.clear();
        AtlasTextureHooks hooks;
        hooks.createPage = [](AtlasPage* page, const char* path) {
            g_created.push_back(path);
            page->rendererObject = page;
            page->width *= 2; // as a texture bigger than declared would
        };
        hooks.disposePage = [](AtlasPage* page) { g_disposed.push_back(page->name); };
        Atlas_SetTextureHooks(hooks);
    }
    void TearDown() override { Atlas_SetTextureHooks({}); }
};

TEST_F(AtlasHooks, PagesAndRegionsReadBack) {
    std::vector<AtlasPageDef> pages = skeleton_test::ArmAtlas();
    pages.push_back({.name = "second page.png",
                     .width = 16,
                     .height = 16,
                     .pma = true,
                     .regions = {{.name = "dot \"x\"", .x = 8, .y = 8, .width = 8, .height = 8}}});
    const std::string text = "# made by a test\r\n" + datafile::AtlasText(pages) + "\n\n";
    std::string error;
    int owner = 0;
    {
        std::unique_ptr<Atlas> atlas = Atlas::Read(text.data(), text.size(), "skins/", &owner, &error);
        ASSERT_TRUE(atlas) << error;
        EXPECT_EQ(atlas->rendererObject, &owner);
        EXPECT_EQ(g_created, (std::vector<std::string>{"skins/arm.png", "skins/second page.png"}));
        ASSERT_EQ(atlas->Pages().size(), 2u);
        const AtlasPage& second = *atlas->Pages()[1];
        EXPECT_EQ(second.index, 1);
        EXPECT_TRUE(second.premultipliedAlpha);
        EXPECT_FALSE(atlas->Pages()[0]->premultipliedAlpha);
        EXPECT_EQ(second.width, 32); // the hook's
        EXPECT_EQ(second.rendererObject, &second);

        // Texture coordinates are fractions of the declared page size.
        const AtlasRegion* hand = atlas->FindRegion("hand");
        ASSERT_TRUE(hand);
        EXPECT_TRUE(hand->rotate);
        EXPECT_EQ(hand->width, 8);
        EXPECT_EQ(hand->height, 16);
        EXPECT_FLOAT_EQ(hand->u, 20 / 64.0f);
        EXPECT_FLOAT_EQ(hand->u2, 36 / 64.0f); // packed 16 wide
        EXPECT_FLOAT_EQ(hand->v2, 8 / 32.0f);
        const AtlasRegion* glove = atlas->FindRegion("glove");
        EXPECT_EQ(glove->originalWidth, 10);
        EXPECT_EQ(glove->originalHeight, 8);
        EXPECT_FLOAT_EQ(glove->offsetX, 2);
        EXPECT_FLOAT_EQ(glove->offsetY, 1); // 8 - 3 - 4: from the bottom
        const AtlasRegion* dot = atlas->FindRegion("dot \"x\"");
        ASSERT_TRUE(dot);
        EXPECT_EQ(dot->page, &second);
        EXPECT_FLOAT_EQ(dot->u, 0.5f);
        EXPECT_EQ(atlas->FindRegion("nothing"), nullptr);
    }
    EXPECT_EQ(g_disposed, (std::vector<std::string>{"arm.png", "second page.png"}));
}

TEST_F(AtlasHooks, BuiltAtlasesDisposeTheirPagesToo) {
    {
        Atlas atlas;
        AtlasPage* page = atlas.AddPage("sprite", 32, 16);
        AtlasRegion* region = atlas.AddRegion(page, "made");
        region->u2 = region->v2 = 1;
        EXPECT_EQ(atlas.FindRegion("made"), region);
        EXPECT_TRUE(g_created.empty());
    }
    EXPECT_EQ(g_disposed, std::vector<std::string>{"sprite"});
}

struct Damaged {
    const char* text;
    const char* message; // part of the reason
};

TEST_F(AtlasHooks, DamagedAtlasTextsAreRefused) {
    const Damaged cases[] = {
        {"region a 0 0 1 1\n", "line 1: region before any page"},
        {"page p 0 16\n", "expected: page NAME WIDTH HEIGHT"},
        {"page p 16 16 extra\n", "expected: page"},
        {"page \"p 16 16\n", "unclosed quote"},
        {"page p 16 16\nregion a 10 0 8 8\n", "line 2: region \"a\" reaches outside its page"},
        {"page p 16 16\nregion a 4 0 8 14 rotate\n", "reaches outside"},
        {"page p 16 16\nregion a 0 0 -8 8\n", "expected: region"},
        {"page p 16 16\nregion a 0 0 8 8 trim 4 0 10 8\n", "trim needs"},
        {"page p 16 16\nregion a 0 0 8 8 trim 0 0 10\n", "trim needs"},
        {"page p 16 16\nregion a 0 0 8 8 sideways\n", "unexpected \"sideways\""},
        {"page p 16 16\nregion a 0 0 8 8\nregion a 8 8 8 8\n", "line 3: region \"a\" repeats"},
        {"page p 99999999999999999999 16\n", "expected: page"},
        {"texture p\n", "unknown record \"texture\""},
    };
    for (const Damaged& c : cases) {
        SCOPED_TRACE(c.text);
        std::string error;
        EXPECT_FALSE(Atlas::Read(c.text, std::strlen(c.text), "", nullptr, &error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
    // Pages made before the fault are disposed with the half-read atlas.
    EXPECT_EQ(g_created.size(), g_disposed.size());
    std::string error;
    EXPECT_TRUE(Atlas::Read("", 0, "", nullptr, &error)); // an empty atlas is an atlas
}

TEST(SkeletonRead, TheWritersSkeletonReadsBack) {
    skeleton_test::Loaded arm = skeleton_test::LoadArm();
    ASSERT_TRUE(arm.data) << arm.error;
    const SkeletonData& data = *arm.data;
    ASSERT_EQ(data.bones.size(), 3u);
    EXPECT_EQ(data.bones[0]->parent, nullptr);
    EXPECT_EQ(data.bones[2]->parent, data.bones[1].get());
    EXPECT_EQ(data.bones[2]->index, 2);
    EXPECT_FLOAT_EQ(data.bones[1]->length, 20);
    EXPECT_FLOAT_EQ(data.bones[2]->x, 20);
    ASSERT_EQ(data.slots.size(), 2u);
    EXPECT_EQ(data.slots[1]->boneData, data.bones[2].get());
    EXPECT_EQ(data.slots[1]->attachmentName, "box");
    EXPECT_FALSE(data.slots[0]->hasDarkColor);
    ASSERT_TRUE(data.defaultSkin);
    EXPECT_EQ(data.defaultSkin->Name(), "default");
    EXPECT_EQ(data.defaultSkin->Entries().size(), 2u);
    EXPECT_EQ(data.FindEvent("hit")->stringValue, "ouch");
    ASSERT_EQ(data.animations.size(), 3u);
    EXPECT_FLOAT_EQ(data.FindAnimation("turn")->duration, 1);
    EXPECT_FLOAT_EQ(data.FindAnimation("blink")->duration, 0.5f);
    const Timeline* events = data.FindAnimation("turn")->EventTimeline();
    ASSERT_TRUE(events);
    EXPECT_EQ(events->events[0].data, data.FindEvent("hit"));
    EXPECT_FALSE(events->events[0].hasString);
    EXPECT_EQ(data.FindAnimation("lift")->EventTimeline(), nullptr);

    auto* body = static_cast<RegionAttachment*>(data.defaultSkin->GetAttachment(0, "body"));
    ASSERT_EQ(body->type, AttachmentType::Region);
    EXPECT_EQ(body->region, arm.atlas->FindRegion("body"));
    EXPECT_FLOAT_EQ(body->width, 20); // the region's size when the attachment gives none
    EXPECT_FLOAT_EQ(body->uvs[0], 0);
    EXPECT_FLOAT_EQ(body->uvs[1], 10 / 32.0f); // bottom-left at the image's bottom
}

TEST(SkeletonRead, EveryAttachmentKind) {
    SkeletonDef def = skeleton_test::ArmSkeleton();
    def.slots[0].dark = 0x102030;
    def.slots[0].blend = "screen";
    def.events[0].stringValue = "a \"quoted\" \\ text\non two lines\t";
    def = skeleton_test::WithEveryAttachmentKind(def);
    skeleton_test::Loaded l =
        skeleton_test::Load(datafile::AtlasText(skeleton_test::ArmAtlas()), datafile::SkeletonJsonText(def));
    ASSERT_TRUE(l.data) << l.error;
    const SlotData& slot = *l.data->slots[0];
    EXPECT_TRUE(slot.hasDarkColor);
    EXPECT_NEAR(slot.darkColor.g, 0x20 / 255.0f, 1e-6f);
    EXPECT_EQ(slot.blendMode, BlendMode::Screen);
    EXPECT_EQ(l.data->events[0]->stringValue, def.events[0].stringValue); // escaped and back
    const Skin& skin = *l.data->defaultSkin;

    auto* m = static_cast<MeshAttachment*>(skin.GetAttachment(0, "mesh"));
    ASSERT_EQ(m->type, AttachmentType::Mesh);
    EXPECT_NEAR(m->color.r, 0x80 / 255.0f, 1e-6f);
    EXPECT_EQ(m->triangles.size(), 6u);
    // "hand" is packed turned: the image's bottom-left (0, 1) sits at the packed rectangle's top-left.
    EXPECT_FLOAT_EQ(m->uvs[0], 20 / 64.0f);
    EXPECT_FLOAT_EQ(m->uvs[1], 0);
    EXPECT_FLOAT_EQ(m->uvs[4], 36 / 64.0f); // the image's top-right at the packed bottom-right
    EXPECT_FLOAT_EQ(m->uvs[5], 8 / 32.0f);

    auto* c = static_cast<ClippingAttachment*>(skin.GetAttachment(0, "clip"));
    ASSERT_EQ(c->type, AttachmentType::Clipping);
    EXPECT_EQ(c->endSlot, l.data->slots[1].get());
    auto* p = static_cast<PathAttachment*>(skin.GetAttachment(0, "path"));
    ASSERT_EQ(p->type, AttachmentType::Path);
    EXPECT_TRUE(p->closed);
    EXPECT_EQ(p->VertexCount(), 2);
    auto* pt = static_cast<PointAttachment*>(skin.GetAttachment(0, "point"));
    ASSERT_EQ(pt->type, AttachmentType::Point);
    EXPECT_FLOAT_EQ(pt->rotation, 45);

    // A trimmed region covers its part of the original: 20 x 16 drawn, the stored 6 x 4 of the
    // 10 x 8 original at twice the size, 2 from the left and 1 from the bottom.
    auto* g = static_cast<RegionAttachment*>(skin.GetAttachment(0, "glove"));
    const float expected[8] = {1 - 10 + 4,  -8 + 2,  1 - 10 + 4,  -8 + 10,
                               1 - 10 + 16, -8 + 10, 1 - 10 + 16, -8 + 2};
    for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(g->offset[i], expected[i]) << i;
}

// A change to the test skeleton that makes it wrong, and the message that says so.
struct BadSkeleton {
    const char* what;
    void (*damage)(SkeletonDef&);
    const char* message;
};

TEST(SkeletonRead, InconsistentSkeletonsAreRefused) {
    using datafile::SkeletonAttachmentDef;
    const BadSkeleton cases[] = {
        {"no bones",
         [](SkeletonDef& s) { s.bones.clear(), s.slots.clear(), s.skins.clear(), s.animations.clear(); },
         "bones: a skeleton needs a bone"},
        {"parent after the child", [](SkeletonDef& s) { s.bones[1].parent = "lower"; },
         "bone \"upper\": parent \"lower\" is not a bone listed before it"},
        {"second root", [](SkeletonDef& s) { s.bones[2].parent.clear(); },
         "only the first bone may lack a parent"},
        {"rooted root", [](SkeletonDef& s) { s.bones[0].parent = "root"; }, "the first bone is the root"},
        {"bone twice", [](SkeletonDef& s) { s.bones[2].name = "upper"; }, "bone \"upper\": the name repeats"},
        {"slot on no bone", [](SkeletonDef& s) { s.slots[0].bone = "arm"; },
         "slot \"body\": bone \"arm\" does not exist"},
        {"unknown blend", [](SkeletonDef& s) { s.slots[0].blend = "overlay"; }, "blend \"overlay\""},
        {"attachment on no slot", [](SkeletonDef& s) { s.skins[0].attachments[0].slot = "leg"; },
         "skin \"default\", attachment 0, attachment \"body\": slot \"leg\" does not exist"},
        {"region not in the atlas", [](SkeletonDef& s) { s.skins[0].attachments[0].path = "foot"; },
         "region \"foot\" of attachment \"body\" is not in the atlas"},
        {"unknown kind", [](SkeletonDef& s) { s.skins[0].attachments[1].type = "weighted"; },
         "type \"weighted\""},
        {"odd vertices", [](SkeletonDef& s) { s.skins[0].attachments[1].vertices.pop_back(); }, "odd count"},
        {"two-point box", [](SkeletonDef& s) { s.skins[0].attachments[1].vertices.resize(4); },
         "at least 3 points"},
        {"mesh index past its vertices",
         [](SkeletonDef& s) {
             SkeletonAttachmentDef m{.slot = "body", .name = "m", .type = "mesh", .path = "hand"};
             m.vertices = {0, 0, 1, 0, 0, 1};
             m.uvs = {0, 0, 1, 0, 0, 1};
             m.triangles = {0, 1, 3};
             s.skins[0].attachments.push_back(m);
         },
         "\"triangles\" names a vertex the mesh does not have"},
        {"negative mesh index",
         [](SkeletonDef& s) {
             SkeletonAttachmentDef m{.slot = "body", .name = "m", .type = "mesh", .path = "hand"};
             m.vertices = m.uvs = {0, 0, 1, 0, 0, 1};
             m.triangles = {0, -1, 2};
             s.skins[0].attachments.push_back(m);
         },
         "names a vertex"},
        {"mesh uvs short",
         [](SkeletonDef& s) {
             SkeletonAttachmentDef m{.slot = "body", .name = "m", .type = "mesh", .path = "hand"};
             m.vertices = {0, 0, 1, 0, 0, 1};
             m.uvs = {0, 0, 1, 0};
             m.triangles = {0, 1, 2};
             s.skins[0].attachments.push_back(m);
         },
         "\"uvs\" and \"vertices\" differ"},
        {"clip ends at no slot",
         [](SkeletonDef& s) {
             SkeletonAttachmentDef c{.slot = "body", .name = "c", .type = "clipping", .end = "leg"};
             c.vertices = {0, 0, 1, 0, 0, 1};
             s.skins[0].attachments.push_back(c);
         },
         "end slot \"leg\" does not exist"},
        {"attachment twice",
         [](SkeletonDef& s) { s.skins[0].attachments.push_back(s.skins[0].attachments[0]); },
         "the skin has it twice"},
        {"skin twice", [](SkeletonDef& s) { s.skins.push_back(s.skins[0]); },
         "skin \"default\": the name repeats"},
        {"timeline on no bone", [](SkeletonDef& s) { s.animations[0].timelines[0].target = "leg"; },
         "animation \"turn\", timeline 0: bone \"leg\" does not exist"},
        {"colour on no slot", [](SkeletonDef& s) { s.animations[2].timelines[0].target = "leg"; },
         "slot \"leg\" does not exist"},
        {"keys out of order", [](SkeletonDef& s) { s.animations[0].timelines[0].keys[1].time = -1; },
         "rotate of \"upper\", key 1: \"time\" is negative or before"},
        {"no keys", [](SkeletonDef& s) { s.animations[0].timelines[0].keys.clear(); },
         "a timeline needs a key"},
        {"unknown timeline", [](SkeletonDef& s) { s.animations[0].timelines[0].type = "shear"; },
         "type \"shear\""},
        {"unknown event", [](SkeletonDef& s) { s.animations[0].events[0].name = "miss"; },
         "animation \"turn\", event key 0: event \"miss\" does not exist"},
        {"events out of order",
         [](SkeletonDef& s) { s.animations[0].events.push_back({.time = 0.25f, .name = "hit"}); },
         "before the key"},
        {"animation twice", [](SkeletonDef& s) { s.animations.push_back(s.animations[0]); },
         "the name repeats"},
    };
    const std::string atlas = datafile::AtlasText(skeleton_test::ArmAtlas());
    for (const BadSkeleton& c : cases) {
        SCOPED_TRACE(c.what);
        SkeletonDef def = skeleton_test::ArmSkeleton();
        c.damage(def);
        skeleton_test::Loaded l = skeleton_test::Load(atlas, datafile::SkeletonJsonText(def));
        EXPECT_FALSE(l.data);
        EXPECT_NE(l.error.find(c.message), std::string::npos) << l.error;
    }
}

TEST(SkeletonRead, MalformedJsonTextsAreRefused) {
    const Damaged cases[] = {
        {"", "the skeleton text is empty"},
        {"{\"bones\": [{\"name\": \"root\"}", "ends too soon"},
        {"[]", "the skeleton is not an object"},
        {"{\"bones\": [{\"name\": \"root\"}]} {}", "the skeleton text"},
        {"{\"bones\": [{\"name\": \"root\", \"x\": NaN}]}", "bone \"root\": \"x\" is out of range"},
        {"{\"bones\": [{\"name\": \"root\", \"x\": 1e400}]}", ""},
        {"{\"bones\": [{\"name\": \"root\", \"x\": \"1\"}]}", "bone \"root\": \"x\" is not a number"},
        {"{\"bones\": [{\"name\": \"\"}]}", "bone 0: \"name\" is empty"},
        {"{\"bones\": [{}]}", "bone 0: \"name\" is missing"},
        {"{\"bones\": [null]}", "bone 0: the bone is not an object"},
        {"{\"bones\": {\"name\": \"root\"}}", "\"bones\" is not a list"},
        {"{\"bones\": [{\"name\": \"root\"}], \"slots\": [{\"name\": \"s\", \"bone\": \"root\", \"color\": "
         "\"fff\"}]}",
         "\"color\" is not RRGGBBAA"},
        {"{\"bones\": [{\"name\": \"root\"}], \"slots\": [{\"name\": \"s\", \"bone\": \"root\", \"dark\": "
         "\"ffgg00\"}]}",
         "\"dark\" is not RRGGBB"},
        {"{\"bones\": [{\"name\": \"root\"}], \"events\": [{\"name\": \"e\", \"int\": 1.5}]}",
         "\"int\" is not a whole"},
        {"{\"bones\": [{\"name\": \"root\"}], \"events\": [{\"name\": \"e\", \"int\": 4294967296}]}",
         "whole number"},
        {"{\"bones\": [{\"name\": \"root\"}], \"skins\": [{\"name\": \"s\", \"attachments\": "
         "[{\"slot\": \"x\", \"name\": \"p\", \"type\": \"path\", \"vertices\": [], \"closed\": 1}]}]}",
         "slot \"x\" does not exist"},
        {"{\"bones\": [{\"name\": \"root\"}], \"animations\": [{\"name\": \"a\", \"timelines\": [{\"type\": "
         "\"rotate\", \"bone\": \"root\", \"keys\": [{\"time\": 0, \"curve\": \"bezier\"}]}]}]}",
         "curve \"bezier\""},
        {"{\"bones\": [{\"name\": \"root\"}], \"animations\": [{\"name\": \"a\", \"timelines\": [{\"type\": "
         "\"attachment\", \"slot\": \"s\", \"keys\": [{\"name\": 3}]}]}]}",
         "slot \"s\" does not exist"},
        {"{\"bones\": [{\"name\": \"root\"}, {\"name\": \"\\u0000\", \"parent\": \"root\"}]}", ""},
    };
    for (const Damaged& c : cases) {
        SCOPED_TRACE(c.text);
        Atlas atlas;
        SkeletonJson reader(&atlas);
        std::unique_ptr<SkeletonData> data = reader.ReadSkeletonData(c.text, std::strlen(c.text));
        if (!*c.message) {
            // Refused or read, never a crash; a read skeleton poses.
            if (data) Skeleton(data.get()).UpdateWorldTransform();
            continue;
        }
        EXPECT_FALSE(data);
        EXPECT_NE(reader.Error().find(c.message), std::string::npos) << reader.Error();
    }
    // A text cut anywhere is refused or read, never a crash.
    const std::string whole = datafile::SkeletonJsonText(skeleton_test::ArmSkeleton());
    std::string atlasText = datafile::AtlasText(skeleton_test::ArmAtlas());
    std::string error;
    std::unique_ptr<Atlas> atlas = Atlas::Read(atlasText.data(), atlasText.size(), "", nullptr, &error);
    SkeletonJson reader(atlas.get());
    for (size_t cut = 0; cut + 1 < whole.size(); cut += 7) {
        EXPECT_FALSE(reader.ReadSkeletonData(whole.data(), cut)) << cut;
        EXPECT_FALSE(reader.Error().empty());
    }
    EXPECT_TRUE(reader.ReadSkeletonData(whole.data(), whole.size())) << reader.Error();
    EXPECT_TRUE(reader.Error().empty());
}

} // namespace

namespace {

TEST(SkeletonRead, AGameSizedSkeletonReadsAndPoses) {
    skeleton_test::Loaded l =
        skeleton_test::Load(datafile::AtlasText(skeleton_test::ManyBonesAtlas()),
                            datafile::SkeletonJsonText(skeleton_test::ManyBonesSkeleton(50, 40, 10)));
    ASSERT_TRUE(l.data) << l.error;
    EXPECT_EQ(l.data->bones.size(), 50u);
    EXPECT_EQ(l.data->slots.size(), 40u);
    EXPECT_EQ(l.data->animations.size(), 10u);
    Skeleton skeleton(l.data.get());
    skeleton.UpdateWorldTransform();
    EXPECT_EQ(skeleton.bones[49].parent, &skeleton.bones[24]);
    EXPECT_EQ(skeleton.slots[3].attachment->type, AttachmentType::BoundingBox);
}

} // namespace
