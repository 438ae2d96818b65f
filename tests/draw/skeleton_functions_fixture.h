// The skeleton built-ins' world: a small skeleton sprite (bones "root" and "arm", slots "body" and
// "hand", animations "walk" and "run" of 40 frames at the game's 40 frames per second, skins
// "default" and "extra"), an instance showing it, the graphics rows registered, and calls of the
// built-ins by name with the instance as self.
#pragma once

#include <cmath>
#include <initializer_list>
#include <string>
#include <variant>
#include <vector>

#include "datafile/skeleton_text.h"
#include "draw/graphics_functions.h"
#include "gfx/skeleton_instance.h"
#include "gfx/skeleton_sprite.h"
#include "io/ds_map.h"
#include "platform/skeleton/atlas.h"
#include "platform/skeleton/skeleton_data.h"
#include "platform/skeleton/skeleton_json.h"
#include "runtime/array.h"
#include "runtime/calls.h"
#include "runtime/conversions.h"
#include "runtime/functions/function_registry.h"
#include "runtime/script_exception.h"
#include "sprite_fixture.h"

namespace draw_test {

// Bounding boxes stand in for drawn attachments here: they need no atlas region. "body" shows
// "box" (10 x 20 around the root); "hand" has "glove" only in the "extra" skin.
inline datafile::SkeletonDef SmallSkeleton() {
    using namespace datafile;
    SkeletonDef s;
    s.bones = {{.name = "root"}, {.name = "arm", .parent = "root", .length = 8, .x = 4, .y = 3}};
    s.slots = {{.name = "body", .bone = "root", .attachment = "box"}, {.name = "hand", .bone = "arm"}};
    SkeletonAttachmentDef box{.slot = "body", .name = "box", .type = "boundingbox"};
    box.vertices = {-5, -10, 5, -10, 5, 10, -5, 10};
    SkeletonAttachmentDef wide = box;
    wide.name = "wide";
    wide.vertices = {-8, -2, 8, -2, 8, 2, -8, 2};
    SkeletonAttachmentDef glove{.slot = "hand", .name = "glove", .type = "boundingbox"};
    glove.vertices = {-1, -1, 1, -1, 1, 1, -1, 1};
    s.skins = {{.name = "default", .attachments = {box, wide}},
               {.name = "extra", .attachments = {box, glove}}};
    s.events = {{.name = "step"}, {.name = "never"}};
    SkeletonAnimationDef walk{.name = "walk"};
    walk.timelines = {
        {.type = "rotate", .target = "arm", .keys = {{.time = 0, .angle = 0}, {.time = 1, .angle = 90}}}};
    walk.events = {{.time = 0.25f, .name = "step"}, {.time = 0.75f, .name = "step"}};
    SkeletonAnimationDef run{.name = "run"};
    run.timelines = {{.type = "translate", .target = "arm", .keys = {{.time = 0}, {.time = 1, .x = 6}}}};
    s.animations = {walk, run};
    return s;
}

class SkeletonFunctionsTest : public SpriteTest {
protected:
    using Arg = std::variant<double, const char*, const RValue*>;

    void SetUp() override {
        SpriteTest::SetUp();
        if (IsSkipped()) return;
        Function_Free();
        GraphicsFunctions_Register();
        savedHooks_ = g_SkeletonInstanceHooks;
        // The world's hooks (registered for the whole run) give the instance's sprite, frame,
        // scales and angle; the game runs at 40 frames per second.
        g_SkeletonInstanceHooks.gameFps = [] { return 40.0; };
        sprite_ = MakeSkeletonSprite("spr_man");
        bitmap_ = FourFrames()->index;
        instance_ = Instance(sprite_);
    }
    void TearDown() override {
        for (CInstance* i : instances_) delete i;
        g_SkeletonInstanceHooks = savedHooks_;
        g_SkeletonCurrentInstance = nullptr;
        Ds_DestroyAll();
        RValue_ReleaseNoexcept(&result_);
        Function_Free();
        SpriteTest::TearDown();
    }

    // A skeleton sprite of the small skeleton (no atlas regions) at 40 frames per second.
    int32_t MakeSkeletonSprite(const char* name, const std::string& atlas = datafile::AtlasText({})) {
        CSprite* s = Sprite_Get(Sprite_AddNew(name));
        s->type = SPRITE_TYPE_SKELETON;
        s->playbackSpeed = 40;
        s->playbackSpeedType = SPRITE_SPEED_PER_SECOND;
        auto* skeleton = new CSkeletonSprite();
        std::string error, json = datafile::SkeletonJsonText(SmallSkeleton());
        skeleton->atlas = skel::Atlas::Read(atlas.data(), atlas.size(), "", nullptr, &error);
        skeleton->reader = std::make_unique<skel::SkeletonJson>(skeleton->atlas.get());
        skeleton->data = skeleton->reader->ReadSkeletonData(json.data(), json.size());
        EXPECT_TRUE(skeleton->data) << skeleton->reader->Error();
        s->skeleton = skeleton;
        return s->index;
    }
    // Instances are deleted by the fixture, not left to the collector (see SpriteEntriesTest).
    CInstance* Instance(int32_t sprite, float x = 100, float y = 50) {
        CInstance* i = LooseInstance(200001 + int32_t(instances_.size()), x, y);
        i->i_spriteindex = sprite;
        instances_.push_back(i);
        return i;
    }

    // The built-in's result (kept until the next call); self defaults to the fixture's instance.
    RValue& Call(const char* name, std::initializer_list<Arg> arguments = {}) {
        return CallAs(instance_, name, arguments);
    }
    RValue& CallAs(BRObjectBase* self, const char* name, std::initializer_list<Arg> arguments = {}) {
        const int32_t id = Function_Find(name);
        EXPECT_GE(id, 0) << name;
        struct Values {
            std::vector<RValue> owned;
            ~Values() {
                for (RValue& v : owned) RValue_ReleaseNoexcept(&v);
            }
        } values;
        values.owned.resize(arguments.size());
        std::vector<RValue*> pointers;
        size_t n = 0;
        for (const Arg& a : arguments) {
            RValue& v = values.owned[n++];
            RValue_InitUndefined(&v);
            if (const double* d = std::get_if<double>(&a)) RValue_InitReal(&v, *d);
            if (const char* const* s = std::get_if<const char*>(&a)) RValue_SetString(&v, *s);
            if (const RValue* const* r = std::get_if<const RValue*>(&a)) RValue_CopyInit(&v, *r);
            pointers.push_back(&v);
        }
        Builtin_CallByIndex(self, self, result_, int32_t(pointers.size()), id, pointers.data());
        return result_;
    }
    // The text of a runtime error the call raises, "" when none.
    std::string ErrorOfCall(BRObjectBase* self, const char* name, std::initializer_list<Arg> arguments = {}) {
        try {
            CallAs(self, name, arguments);
        } catch (const BRTXLException& e) {
            return e.message();
        }
        return "";
    }
    static std::string Text(const RValue& v) {
        const char* text = RValue_GetCString(&v);
        return text ? text : "";
    }
    // The reals of an array result (NaN for a text).
    static std::vector<double> Reals(const RValue& v) {
        std::vector<double> out;
        if ((v.kind & KIND_MASK) != VALUE_ARRAY || !v.pArray) return out;
        for (int32_t i = 0; i < v.pArray->length; ++i) {
            const RValue& item = v.pArray->items[i];
            out.push_back((item.kind & KIND_MASK) == VALUE_STRING ? NAN : RValue_AsReal(&item));
        }
        return out;
    }
    CSkeletonInstance& Skeleton(CInstance* instance = nullptr) {
        CSkeletonInstance* s = (instance ? instance : instance_)->GetSkeleton();
        EXPECT_NE(s, nullptr);
        return *s;
    }

    SkeletonInstanceHooks savedHooks_;
    int32_t sprite_ = -1, bitmap_ = -1;
    CInstance* instance_ = nullptr;
    std::vector<CInstance*> instances_;
    RValue result_{};
};

} // namespace draw_test
