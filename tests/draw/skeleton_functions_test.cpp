// The skeleton built-ins through their graphics rows, on a small skeleton sprite the data-file
// writer's skeleton texts describe: defaults without skeleton state, tracks and the frames they
// restart, frame counts and positions, event frames, skins, attachments, slots, bones, bounds, and
// the sprite lists with their errors.
#include <cmath>

#include "gfx/clear.h"
#include "gfx/texture_pages.h"
#include "io/ds_list.h"
#include "io/ds_map.h"
#include "platform/skeleton/animation_state.h"
#include "platform/skeleton/attachment.h"
#include "platform/skeleton/skeleton.h"
#include "runtime/conversions.h"
#include "skeleton_functions_fixture.h"
#include "world/instance_map.h"

namespace draw_test {
namespace {

TEST_F(SkeletonFunctionsTest, WithoutSkeletonStateEachBuiltinGivesItsDefaultAndChangesNothing) {
    CInstance* plain = Instance(bitmap_);
    plain->i_imageindex = 2;
    const int32_t list = DsList_Create(), map = CreateDsMap(0);
    const struct {
        const char* name;
        std::initializer_list<Arg> arguments;
        double result; // NaN: checked below by kind
    } cases[] = {
        {"skeleton_animation_set", {"walk"}, 0},
        {"skeleton_animation_set_ext", {"walk", 0.0}, -1},
        {"skeleton_animation_mix", {"walk", "run", 0.5}, -1},
        {"skeleton_animation_clear", {0.0}, 0},
        {"skeleton_animation_get_duration", {"walk"}, 0},
        {"skeleton_animation_get_frames", {"walk"}, 0},
        {"skeleton_animation_set_frame", {0.0, 5.0}, 0},
        {"skeleton_animation_set_position", {0.0, 0.5}, 0},
        {"skeleton_collision_draw_set", {1.0}, -1},
        {"skeleton_bone_data_get", {"arm", double(map)}, -1},
        {"skeleton_bone_state_set", {"arm", double(map)}, -1},
        {"skeleton_slot_colour_set", {"body", 255.0, 1.0}, -1},
        {"skeleton_slot_color_get", {"body"}, -1},
        {"skeleton_slot_alpha_get", {"body"}, -1},
        {"skeleton_slot_data_instance", {double(list)}, -1},
        {"skeleton_get_num_bounds", {}, 0},
        {"skeleton_animation_get_frame", {0.0}, -1},
        {"skeleton_animation_get_position", {0.0}, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RValue_AsReal(&CallAs(plain, c.name, c.arguments)), c.result) << c.name;
    EXPECT_EQ(plain->i_imageindex, 2);
    EXPECT_EQ(DsList_Size(list), 0);

    for (const char* name : {"skeleton_animation_get", "skeleton_skin_get", "skeleton_attachment_get"}) {
        const RValue& r = CallAs(plain, name, {"body"});
        EXPECT_EQ(r.kind & KIND_MASK, VALUE_STRING) << name;
        EXPECT_EQ(RValue_GetCString(&r), nullptr) << name << ": a string without text";
    }
    EXPECT_EQ(CallAs(plain, "skeleton_attachment_exists", {"box"}).kind & KIND_MASK, VALUE_UNDEFINED);
    for (const char* name : {"skeleton_animation_is_looping", "skeleton_animation_is_finished"})
        EXPECT_EQ(CallAs(plain, name, {0.0}).kind & KIND_MASK, VALUE_BOOL) << name;
    EXPECT_EQ(Reals(CallAs(plain, "skeleton_animation_get_event_frames", {"walk", "step"})),
              std::vector<double>{-1});
    EXPECT_EQ(Reals(CallAs(plain, "skeleton_get_minmax")), (std::vector<double>{0, 0, 0, 0}));
    EXPECT_EQ(Reals(CallAs(plain, "skeleton_get_bounds", {0.0})).size(), 2u);

    // Outside an instance: the context error, except for the slot list, which gives -1 at once.
    EXPECT_EQ(ErrorOfCall(nullptr, "skeleton_animation_set", {"walk"}),
              "skeleton_animation_set() must be called in an instance context");
    EXPECT_EQ(ErrorOfCall(nullptr, "skeleton_slot_data_instance", {double(list)}), "");
    EXPECT_EQ(RValue_AsReal(&result_), -1);
}

TEST_F(SkeletonFunctionsTest, AnAnimationStartedAtOnceRestartsTheFramesAndAMixedOneDoesNot) {
    instance_->i_imageindex = 7.5f;
    instance_->i_imagewrapoffset = 2;
    Skeleton().SetTrackFrame(0, 12);
    EXPECT_EQ(RValue_AsReal(&Call("skeleton_animation_set", {"run"})), 1);
    EXPECT_EQ(instance_->i_imageindex, 0);
    EXPECT_EQ(instance_->i_imagewrapoffset, 0);
    EXPECT_EQ(Skeleton().GetTrackFrame(0), 0);
    EXPECT_EQ(Text(Call("skeleton_animation_get")), "run");
    instance_->i_imageindex = 4;
    Call("skeleton_animation_set", {"fly"});
    EXPECT_EQ(instance_->i_imageindex, 4) << "an animation the skeleton lacks starts nothing";

    Call("skeleton_animation_mix", {"run", "walk", 0.5});
    instance_->i_imageindex = 5;
    Call("skeleton_animation_set", {"walk"});
    EXPECT_EQ(instance_->i_imageindex, 5) << "a mixed change keeps the frames going";
    EXPECT_EQ(Text(Call("skeleton_animation_get_ext", {0.0})), "walk");

    // Other tracks never touch the instance's frames.
    EXPECT_EQ(RValue_AsReal(&Call("skeleton_animation_set_ext", {"run", 1.0, 0.0})), 1);
    EXPECT_EQ(instance_->i_imageindex, 5);
    EXPECT_EQ(Text(Call("skeleton_animation_get_ext", {1.0})), "run");
    EXPECT_FALSE(RValue_AsBool(&Call("skeleton_animation_is_looping", {1.0})));
    EXPECT_TRUE(RValue_AsBool(&Call("skeleton_animation_is_looping", {0.0})));
    Call("skeleton_animation_clear", {1.0});
    EXPECT_EQ(Text(Call("skeleton_animation_get_ext", {1.0})), "");
    EXPECT_EQ(Text(Call("skeleton_animation_get_ext", {7.0})), "");
}

TEST_F(SkeletonFunctionsTest, FrameCountsPositionsAndEventFramesUseTheGameSpeed) {
    EXPECT_EQ(RValue_AsReal(&Call("skeleton_animation_get_frames", {"walk"})), 40);
    EXPECT_EQ(RValue_AsReal(&Call("skeleton_animation_get_duration", {"run"})), 1);
    Console().clear();
    EXPECT_EQ(RValue_AsReal(&Call("skeleton_animation_get_frames", {"fly"})), 0);
    EXPECT_EQ(Console(), "WARNING: Could not find animation \"fly\"\n");

    const struct {
        double position, frame;
    } positions[] = {{1.25, 10}, {-0.25, 30}, {0.999, 39}, {3, 0}, {-1, 0}};
    for (const auto& p : positions) {
        Call("skeleton_animation_set_position", {0.0, p.position});
        EXPECT_FLOAT_EQ(Skeleton().GetTrackFrame(0), p.frame) << p.position;
    }
    Call("skeleton_animation_set_frame", {0.0, 47.0});
    EXPECT_FLOAT_EQ(Skeleton().GetTrackFrame(0), 7) << "wrapped into the 40 frames";
    Call("skeleton_animation_set_position", {3.0, 0.5}); // no track 3: nothing
    EXPECT_FLOAT_EQ(Skeleton().GetTrackFrame(0), 7);

    // The getters pose first: at the instance's image index plus its wrap offset, which is taken.
    Call("skeleton_animation_set_frame", {0.0, 39.0});
    EXPECT_EQ(RValue_AsReal(&Call("skeleton_animation_get_position", {0.0})), 0.975);
    EXPECT_EQ(RValue_AsReal(&Call("skeleton_animation_get_position", {1.0})), -1) << "an empty track";
    instance_->i_imageindex = 2;
    instance_->i_imagewrapoffset = 1;
    EXPECT_NEAR(RValue_AsReal(&Call("skeleton_animation_get_frame", {0.0})), 2, 1e-3);
    EXPECT_EQ(instance_->i_imagewrapoffset, 0);
    EXPECT_DOUBLE_EQ(RValue_AsReal(&Call("skeleton_animation_get_position", {0.0})), 0.025)
        << "the offset was taken: back to frame 1";

    CInstance* fresh = Instance(sprite_);
    CallAs(fresh, "skeleton_animation_set_ext", {"run", 1.0, 0.0});
    CallAs(fresh, "skeleton_animation_set_frame", {1.0, 38.0});
    EXPECT_FALSE(RValue_AsBool(&CallAs(fresh, "skeleton_animation_is_finished", {1.0})));
    fresh->i_imageindex = 3;
    EXPECT_TRUE(RValue_AsBool(&CallAs(fresh, "skeleton_animation_is_finished", {1.0})));
    EXPECT_FALSE(RValue_AsBool(&CallAs(fresh, "skeleton_animation_is_finished", {0.0}))) << "a looping track";
    // A track cleared to nothing has no frames: no position, and no animation to warn about.
    Console().clear();
    CallAs(fresh, "skeleton_animation_clear", {1.0, 1.0});
    EXPECT_EQ(RValue_AsReal(&CallAs(fresh, "skeleton_animation_get_position", {1.0})), -1);
    EXPECT_EQ(Console(), "");

    EXPECT_EQ(Reals(Call("skeleton_animation_get_event_frames", {"walk", "step"})),
              (std::vector<double>{10, 30}));
    Console().clear();
    EXPECT_EQ(Reals(Call("skeleton_animation_get_event_frames", {"walk", "never"})), std::vector<double>{-1});
    EXPECT_EQ(Reals(Call("skeleton_animation_get_event_frames", {"run", "step"})), std::vector<double>{-1});
    EXPECT_EQ(Console(), "WARNING: Could not find event with name \"never\" in animation \"walk\"\n"
                         "WARNING: Could not find any events in animation \"run\"\n");
}

TEST_F(SkeletonFunctionsTest, SlotColoursReadAsUnsignedOpaqueColours) {
    skel::Slot* body = Skeleton().GetSkeleton()->FindSlot("body");
    body->color = {1, 0.5f, 0, 1};
    EXPECT_EQ(RValue_AsReal(&Call("skeleton_slot_colour_get", {"body"})), 4278222847.0);

    EXPECT_EQ(RValue_AsReal(&Call("skeleton_slot_color_set", {"hand", double(0x2040FF), 0.25})), 1);
    EXPECT_EQ(RValue_AsReal(&Call("skeleton_slot_colour_get", {"hand"})), 4278190080.0 + 0x2040FF);
    EXPECT_FLOAT_EQ(float(RValue_AsReal(&Call("skeleton_slot_alpha_get", {"hand"}))), 0.25f);
    EXPECT_EQ(RValue_AsReal(&Call("skeleton_slot_colour_get", {"tail"})), 4294967295.0);
    EXPECT_EQ(RValue_AsReal(&Call("skeleton_slot_alpha_get", {"tail"})), 1);

    const int32_t list = DsList_Create();
    Call("skeleton_attachment_set", {"body", -1.0});
    EXPECT_EQ(RValue_AsReal(&Call("skeleton_slot_data_instance", {double(list)})), 1);
    ASSERT_EQ(DsList_Size(list), 2);
    ScopedRValue second;
    DsList_FindValue(list, 1, &second);
    ScopedRValue attachment;
    DsMap_FindValue(RValue_AsInt32(&second), "attachment", &attachment);
    EXPECT_EQ(Text(attachment), "(none)");
    EXPECT_EQ(ErrorOfCall(instance_, "skeleton_slot_data_instance", {999.0}),
              "Data structure with index does not exist.");
}

TEST_F(SkeletonFunctionsTest, AttachmentsByNameFromAnySkinAndMinusOneEmptiesTheSlot) {
    EXPECT_EQ(Text(Call("skeleton_attachment_get", {"body"})), "box");
    EXPECT_EQ(RValue_AsReal(&Call("skeleton_attachment_set", {"body", "wide"})), 1);
    EXPECT_EQ(Text(Call("skeleton_attachment_get", {"body"})), "wide");
    Call("skeleton_attachment_set", {"hand", "glove"}); // only the other skin has it
    EXPECT_EQ(Text(Call("skeleton_attachment_get", {"hand"})), "glove");
    Call("skeleton_attachment_set", {"hand", "nothing"});
    EXPECT_EQ(Text(Call("skeleton_attachment_get", {"hand"})), "glove") << "an unknown name changes nothing";

    RValue minusOne;
    for (auto init :
         {+[](RValue* v) { RValue_InitInt32(v, -1); }, +[](RValue* v) { RValue_InitInt64(v, -1); },
          +[](RValue* v) { RValue_InitReal(v, -1); }}) {
        Call("skeleton_attachment_set", {"body", "box"});
        init(&minusOne);
        Call("skeleton_attachment_set", {"body", &minusOne});
        EXPECT_EQ(Text(Call("skeleton_attachment_get", {"body"})), "");
    }

    // Only attachments made at run time count as existing.
    EXPECT_FALSE(RValue_AsBool(&Call("skeleton_attachment_exists", {"box"})));
    Console().clear();
    EXPECT_EQ(Call("skeleton_attachment_destroy", {"box"}).kind & KIND_MASK, VALUE_UNDEFINED);
    EXPECT_EQ(Console(), "skeleton_attachment_destroy: Attempted to destroy non-existant attachment 'box'\n");

    EXPECT_EQ(Text(Call("skeleton_skin_get")), "default");
    EXPECT_EQ(RValue_AsReal(&Call("skeleton_skin_set", {"extra"})), 1);
    EXPECT_EQ(Text(Call("skeleton_skin_get")), "extra");
}

TEST_F(SkeletonFunctionsTest, ASpriteAttachmentIsMadeOnceAndReused) {
    EXPECT_EQ(RValue_AsReal(&Call("skeleton_attachment_set", {"hand", double(bitmap_)})), 1);
    EXPECT_EQ(Text(Call("skeleton_attachment_get", {"hand"})), "spr_four");
    EXPECT_TRUE(RValue_AsBool(&Call("skeleton_attachment_exists", {"spr_four"})));
    Call("skeleton_attachment_set", {"body", double(bitmap_)});
    ASSERT_EQ(Skeleton().m_createdAttachments.size(), 1u);
    skel::Skeleton* skeleton = Skeleton().GetSkeleton();
    EXPECT_EQ(skeleton->FindSlot("body")->attachment, skeleton->FindSlot("hand")->attachment);
    EXPECT_EQ(skeleton->FindSlot("body")->attachment,
              static_cast<skel::Attachment*>(Skeleton().m_createdAttachments[0].get()));
}

TEST_F(SkeletonFunctionsTest, AttachmentsMadeFromBitmapFramesOnly) {
    auto create = [&](const char* builtin, const char* name, double sprite, double frame) {
        return RValue_AsReal(
            &Call(builtin, {name, sprite, frame, 16.0, 16.0, 1.0, 1.0, 0.0, double(0x0000FF), 0.5}));
    };
    Console().clear();
    const struct {
        double sprite, frame;
    } refused[] = {{double(bitmap_), 4}, {double(bitmap_), -1}, {1000, 0}, {double(sprite_), 0}};
    for (const auto& r : refused)
        EXPECT_EQ(create("skeleton_attachment_create", "a", r.sprite, r.frame), -1)
            << r.sprite << " " << r.frame;
    EXPECT_EQ(Console(),
              "ERROR: Sprite 'spr_man' is not valid for use as an attachment (must be a bitmap)\n");
    EXPECT_TRUE(Skeleton().m_createdAttachments.empty()) << "no frame past the sprite's is read";

    EXPECT_EQ(create("skeleton_attachment_create_colour", "a", bitmap_, 3), 1);
    EXPECT_TRUE(RValue_AsBool(&Call("skeleton_attachment_exists", {"a"})));
    EXPECT_EQ(ErrorOfCall(instance_, "skeleton_attachment_create",
                          {"a", double(bitmap_), 0.0, 0.0, 0.0, 1.0, 1.0, 0.0}),
              "Custom attachment with name 'a' already exists");
    Call("skeleton_attachment_set", {"hand", "a"});
    EXPECT_EQ(create("skeleton_attachment_replace_color", "a", bitmap_, 1), 1);
    ASSERT_EQ(Skeleton().m_createdAttachments.size(), 1u);
    EXPECT_EQ(Skeleton().GetSkeleton()->FindSlot("hand")->attachment,
              static_cast<skel::Attachment*>(Skeleton().m_createdAttachments[0].get()))
        << "the slot shows the replacement";
    EXPECT_EQ(create("skeleton_attachment_replace", "b", bitmap_, 0), 1) << "replacing nothing makes one";
    Call("skeleton_attachment_destroy", {"a"});
    EXPECT_FALSE(RValue_AsBool(&Call("skeleton_attachment_exists", {"a"})));
    EXPECT_EQ(Text(Call("skeleton_attachment_get", {"hand"})), "");
}

TEST_F(SkeletonFunctionsTest, SkinsMadeFromNamedSkinsAndTheirTypeErrors) {
    ScopedRValue names;
    RValueArray* array = Array_Create();
    Array_SetLength(array, 2);
    RValue_SetString(&array->items[0], "extra");
    RValue_SetString(&array->items[1], "missing");
    names.kind = VALUE_ARRAY;
    names.pArray = array;
    Console().clear();
    ScopedRValue skin;
    RValue_CopyInit(&skin, &Call("skeleton_skin_create", {"mix", &names}));
    EXPECT_EQ(Console(), "Skin missing not found in skeleton\n");
    ASSERT_EQ(skin.kind & KIND_MASK, VALUE_OBJECT);
    EXPECT_EQ(skin.pObj->m_objectKind, OBJECT_KIND_SKELETON_SKIN);
    EXPECT_EQ(RValue_AsReal(&Call("skeleton_skin_set", {&skin})), -1);
    EXPECT_EQ(Text(Call("skeleton_skin_get")), "mix");
    Call("skeleton_attachment_set", {"hand", "glove"});
    EXPECT_EQ(Text(Call("skeleton_attachment_get", {"hand"})), "glove");

    EXPECT_EQ(ErrorOfCall(instance_, "skeleton_skin_create", {"x", 5.0}),
              "skeleton_skin_create argument 2 incorrect type (number) expecting an Array");
    RValue_AssignReal(&array->items[0], 3);
    EXPECT_EQ(ErrorOfCall(instance_, "skeleton_skin_create", {"x", &names}),
              "skeleton_skin_create argument 2 [array element 0] incorrect type (number) expecting a String");
}

TEST_F(SkeletonFunctionsTest, BonesThroughMaps) {
    const int32_t map = CreateDsMap(0);
    auto number = [&](const char* key) {
        ScopedRValue v;
        DsMap_FindValue(map, key, &v);
        return RValue_AsReal(&v);
    };
    EXPECT_EQ(RValue_AsReal(&Call("skeleton_bone_data_get", {"arm", double(map)})), 1);
    EXPECT_EQ(number("x"), 4);
    EXPECT_EQ(number("length"), 8);
    EXPECT_EQ(RValue_AsReal(&Call("skeleton_bone_data_get", {"leg", double(map)})), 0);
    EXPECT_EQ(RValue_AsReal(&Call("skeleton_bone_data_get", {"arm", 999.0})), 0);

    // World positions are room positions: the instance at (100, 50).
    Skeleton().GetSkeleton()->UpdateWorldTransform();
    EXPECT_EQ(RValue_AsReal(&Call("skeleton_bone_state_get", {"root", double(map)})), 1);
    EXPECT_EQ(number("worldX"), 100);
    EXPECT_EQ(number("worldY"), 50);
    DsMap_Clear(map);
    DsMap_AddRealValue(map, "worldX", 110);
    DsMap_AddRealValue(map, "worldY", 50);
    EXPECT_EQ(RValue_AsReal(&Call("skeleton_bone_state_set", {"arm", double(map)})), 1);
    Skeleton().GetSkeleton()->UpdateWorldTransform();
    Call("skeleton_bone_state_get", {"arm", double(map)});
    EXPECT_NEAR(number("worldX"), 110, 1e-4);
    EXPECT_NEAR(number("worldY"), 50, 1e-4);
}

TEST_F(SkeletonFunctionsTest, BoundsAreInRoomSpace) {
    Skeleton().Update(0, 1, 1, 0, nullptr, Sprite_Get(sprite_));
    EXPECT_EQ(RValue_AsReal(&Call("skeleton_get_num_bounds")), 1);
    EXPECT_EQ(Reals(Call("skeleton_get_minmax")), (std::vector<double>{95, 40, 105, 60}));
    const RValue& bounds = Call("skeleton_get_bounds", {0.0});
    ASSERT_EQ(bounds.pArray->length, 10);
    EXPECT_EQ(RValue_AsReal(&bounds.pArray->items[0]), 4);
    EXPECT_EQ(Text(bounds.pArray->items[1]), "box");
    const std::vector<double> all = Reals(bounds);
    for (size_t i = 2; i < all.size(); i += 2) {
        EXPECT_TRUE(all[i] == 95 || all[i] == 105) << all[i];
        EXPECT_TRUE(all[i + 1] == 40 || all[i + 1] == 60) << all[i + 1];
    }
    const RValue& none = Call("skeleton_get_bounds", {1.0});
    EXPECT_EQ(RValue_AsReal(&none.pArray->items[0]), 0);
    EXPECT_EQ(Text(none.pArray->items[1]), "");
}

TEST_F(SkeletonFunctionsTest, SpriteListsNameTheirBuiltinWhenTheSpriteIsNoSkeleton) {
    const int32_t list = DsList_Create();
    const struct {
        const char* name;
        std::vector<std::string> added;
        const char* error;
    } cases[] = {
        {"skeleton_animation_list", {"walk", "run"}, "skeleton_animation_list: Sprite is not a Skeleton"},
        {"skeleton_skin_list", {"default", "extra"}, "skeleton_skin_list: Sprite is not a Skeleton"},
        {"skeleton_bone_list", {"root", "arm"}, "skeleton_bone_list: Sprite is not a Skeleton"},
        {"skeleton_slot_list", {"body", "hand"}, "skeleton_slot_list: Sprite is not a Skeleton"},
        {"skeleton_slot_data", {}, "skeleton_slot_map: Sprite is not a Skeleton"},
    };
    for (const auto& c : cases) {
        DsList_Clear(list);
        EXPECT_EQ(RValue_AsReal(&CallAs(nullptr, c.name, {double(sprite_), double(list)})),
                  c.added.empty() ? 1 : -1)
            << c.name;
        ASSERT_EQ(DsList_Size(list), 2) << c.name;
        for (size_t i = 0; i < c.added.size(); ++i) {
            ScopedRValue v;
            DsList_FindValue(list, int32_t(i), &v);
            EXPECT_EQ(Text(v), c.added[i]) << c.name;
        }
        EXPECT_EQ(ErrorOfCall(nullptr, c.name, {double(bitmap_), double(list)}), c.error);
        EXPECT_EQ(ErrorOfCall(nullptr, c.name, {1000.0, double(list)}), c.error);
        EXPECT_EQ(ErrorOfCall(nullptr, c.name, {double(sprite_), 999.0}),
                  "Data structure with index does not exist.");
    }
}

TEST_F(SkeletonFunctionsTest, FindSlotListsTheSlotsUnderARoomPointAndGivesAnEmptyArray) {
    const int32_t list = DsList_Create();
    DsList_Add(list, &Call("skeleton_get_num_bounds"));                        // cleared first
    const RValue& r = Call("skeleton_find_slot", {103.0, 58.0, double(list)}); // inside the 10 x 20 box
    ASSERT_EQ(r.kind & KIND_MASK, VALUE_ARRAY);
    EXPECT_EQ(r.pArray->length, 0);
    ASSERT_EQ(DsList_Size(list), 1);
    ScopedRValue name;
    DsList_FindValue(list, 0, &name);
    EXPECT_EQ(Text(name), "body");
    Call("skeleton_find_slot", {107.0, 50.0, double(list)});
    EXPECT_EQ(DsList_Size(list), 0);
    instance_->i_imageangle = 90; // the box turned: 20 wide, 10 high in the room
    Call("skeleton_find_slot", {108.0, 52.0, double(list)});
    EXPECT_EQ(DsList_Size(list), 1);
    EXPECT_EQ(ErrorOfCall(instance_, "skeleton_find_slot", {0.0, 0.0, 999.0}),
              "Data structure with index does not exist.");
}

TEST_F(SkeletonFunctionsTest, DrawingAnotherSpritesSkeletonLeavesEveryInstanceAsItWas) {
    const int32_t other = MakeSkeletonSprite("spr_other");
    CInstance* second = Instance(other);
    Call("skeleton_animation_set", {"walk"});
    CallAs(second, "skeleton_animation_set", {"walk"});
    for (const char* builtin : {"draw_skeleton", "draw_skeleton_time"})
        EXPECT_EQ(RValue_AsReal(&Call(builtin, {double(other), "run", "extra", 10.0, 32.0, 32.0, 1.0, 1.0,
                                                0.0, double(0xFFFFFF), 1.0})),
                  -1);
    for (CInstance* i : {instance_, second}) {
        EXPECT_EQ(Skeleton(i).GetTrackAnimationName(0), "walk");
        EXPECT_EQ(Skeleton(i).GetSkinName(), "default");
    }
    // The caller's own sprite draws with its own state, which takes the animation and skin, by frame
    // or by time.
    Call("draw_skeleton", {double(sprite_), "run", "extra", 10.0, 32.0, 32.0, 1.0, 1.0, 0.0, 0.0, 1.0});
    EXPECT_EQ(Skeleton().GetTrackAnimationName(0), "run");
    EXPECT_EQ(Skeleton().GetSkinName(), "extra");
    EXPECT_EQ(Skeleton(second).GetTrackAnimationName(0), "walk");
    Call("draw_skeleton_time",
         {double(sprite_), "walk", "default", 0.25, 32.0, 32.0, 1.0, 1.0, 0.0, 0.0, 1.0});
    EXPECT_EQ(Skeleton().GetTrackAnimationName(0), "walk");
    EXPECT_EQ(Skeleton().GetSkinName(), "default");
}

TEST_F(SkeletonFunctionsTest, DrawSkeletonInstanceReportsAMissingInstanceOrSkeleton) {
    CInstance* plain = Instance(bitmap_);
    Instance_AddToIdMap(plain);
    Console().clear();
    const Arg rest[10] = {"", "", 0.0, 0.0, 0.0, 1.0, 1.0, 0.0, 0.0, 1.0};
    auto draw = [&](double id) {
        return RValue_AsReal(&Call("draw_skeleton_instance", {id, rest[0], rest[1], rest[2], rest[3], rest[4],
                                                              rest[5], rest[6], rest[7], rest[8], rest[9]}));
    };
    EXPECT_EQ(draw(123456), -1);
    EXPECT_EQ(draw(plain->id), -1);
    Instance_RemoveFromIdMap(plain);
    EXPECT_EQ(Console(), "skeleton_draw_instance: could not find specified instance 123456\n"
                         "skeleton_draw_instance: specified instance " +
                             std::to_string(plain->id) + " does not have skeleton data\n");
}

// The same built-ins drawing on OpenGL offscreen, read back.
class SkeletonDrawFunctionsTest : public SkeletonFunctionsTest {
protected:
    const char* Backend() const override { return "gl"; }
    void SetUp() override {
        SkeletonFunctionsTest::SetUp();
        if (IsSkipped()) return;
        SkeletonSprite_Init();
        Graphics_Clear(0, 1.0f, 0, kClearColour);
    }
    void TearDown() override {
        for (int32_t page : pages_) TexturePage_Unload(page);
        SkeletonFunctionsTest::TearDown();
    }
    // A skeleton sprite whose one slot shows an 8 x 8 region, red over its top half and blue
    // below, centred on the root; loaded from its texts as a data file stores them.
    int32_t RegionSprite() {
        std::vector<uint32_t> texels(64);
        for (int i = 0; i < 64; ++i) texels[size_t(i)] = i < 32 ? 0xFF0000FFu : 0xFFFF0000u;
        pages_.push_back(
            TexturePage_CreateFromPixels(8, 8, texels.data(), uint32_t(texels.size() * 4), TEXFMT_RGBA8, 0));
        entry_ = {0, 0, 8, 8, 0, 0, 8, 8, 8, 8, static_cast<int16_t>(pages_.back())};
        datafile::SkeletonDef def;
        def.bones = {{.name = "root"}};
        def.slots = {{.name = "a", .bone = "root", .attachment = "tile"}};
        def.skins = {{.name = "default", .attachments = {{.slot = "a", .name = "tile"}}}};
        def.animations = {{.name = "still"}};
        std::vector<uint8_t> json = datafile::SkeletonStoredText(datafile::SkeletonJsonText(def)),
                             atlas = datafile::SkeletonStoredText(datafile::AtlasText(
                                 {{.name = "tile.png",
                                   .width = 8,
                                   .height = 8,
                                   .regions = {{.name = "tile", .width = 8, .height = 8}}}}));
        CSprite* s = Sprite_Get(Sprite_AddNew("spr_tile"));
        s->type = SPRITE_TYPE_SKELETON;
        s->skeleton = CSkeletonSprite_LoadFromEntry(json.data(), atlas.data(), uint32_t(json.size()),
                                                    uint32_t(atlas.size()), 0, 8, 8, &entry_);
        EXPECT_TRUE(s->skeleton->IsValid()) << s->skeleton->error;
        return s->index;
    }

    std::vector<int32_t> pages_;
    TPageEntry entry_{};
};

TEST_F(SkeletonDrawFunctionsTest, DrawSkeletonDrawsTheRegionScaledAndTintedAtItsPlace) {
    const int32_t tile = RegionSprite();
    // Twice the size at (20, 40), tinted with green dropped: red stays red, blue stays blue.
    Call("draw_skeleton",
         {double(tile), "still", "default", 0.0, 20.0, 40.0, 2.0, 2.0, 0.0, double(0xFF00FF), 1.0});
    const std::vector<uint32_t> screen = ReadScreen();
    auto at = [&](int x, int y) { return screen[size_t(y) * kSize + x] & 0xFFFFFFu; };
    EXPECT_EQ(at(20, 36), 0x0000FFu) << "the region's top half, above the root (y down)";
    EXPECT_EQ(at(20, 43), 0xFF0000u);
    EXPECT_EQ(at(11, 40), 0u) << "left of the 16 x 16 square";
    EXPECT_EQ(at(20, 31), 0u);
    EXPECT_EQ(at(27, 47), 0xFF0000u) << "its far corner";

    // An instance's skeleton drawn by id, at its own size.
    CInstance* shown = Instance(tile);
    Instance_AddToIdMap(shown);
    Call("draw_skeleton_instance",
         {double(shown->id), "still", "default", 0.0, 48.0, 16.0, 1.0, 1.0, 0.0, double(0xFFFFFF), 1.0});
    Instance_RemoveFromIdMap(shown);
    const std::vector<uint32_t> after = ReadScreen();
    EXPECT_EQ(after[size_t(13) * kSize + 48] & 0xFFFFFFu, 0x0000FFu);
    EXPECT_EQ(after[size_t(18) * kSize + 50] & 0xFFFFFFu, 0xFF0000u);
    EXPECT_EQ(after[size_t(16) * kSize + 53] & 0xFFFFFFu, 0u);
}

} // namespace
} // namespace draw_test
