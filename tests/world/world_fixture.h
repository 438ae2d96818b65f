// A small world for instance tests: sprites, object types and a room made in the test, and every
// table emptied again afterwards.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/console.h"
#include "gfx/sprite.h"
#include "world/collision_lists.h"
#include "world/deferred_changes.h"
#include "world/instance.h"
#include "world/object_type.h"
#include "world/room.h"

class WorldTest : public ::testing::Test {
protected:
    void TearDown() override {
        instances_.clear();
        CollisionTrees_Reset();
        Runner_ClearInstanceSets();
        Object_FreeAll();
        Sprite_FreeAll();
        g_CollisionCompatibility = false;
        g_CollisionAllInstances = false;
        CurrentRoom = nullptr;
        Console_SetOutputHook(nullptr);
    }

    // A sprite of frames width x height whose mask is its whole frame, origin (ox, oy).
    static int32_t AddSprite(int32_t width, int32_t height, int32_t ox = 0, int32_t oy = 0,
                             int32_t kind = SPRITE_COLLISION_BOX, int32_t frames = 1) {
        int32_t index = Sprite_AddNew(nullptr);
        CSprite* s = Sprite_Get(index);
        s->width = width;
        s->height = height;
        s->xOrigin = ox;
        s->yOrigin = oy;
        s->bboxLeft = 0;
        s->bboxTop = 0;
        s->bboxRight = static_cast<float>(width - 1);
        s->bboxBottom = static_cast<float>(height - 1);
        s->collisionKind = kind;
        s->frameCount = frames;
        return index;
    }

    static CObjectType* AddObject(int32_t index, int32_t sprite = -1,
                                  uint32_t flags = OBJECT_FLAG_VISIBLE | OBJECT_FLAG_COLLISIONS,
                                  const char* name = "obj") {
        auto* object = new CObjectType(index);
        object->SetName(name);
        object->m_spriteIndex = sprite;
        object->m_flags = flags;
        Object_Insert(object);
        return object;
    }

    // An instance owned by the test (destroyed before the tables are emptied).
    CInstance* Make(float x, float y, int32_t objectIndex = -1, int32_t id = 0, bool addToObjectList = true) {
        instances_.push_back(
            std::make_unique<CInstance>(x, y, id ? id : nextId_++, objectIndex, addToObjectList));
        return instances_.back().get();
    }

    // Console lines printed while the hook is on.
    static std::string& Console() {
        static std::string text;
        return text;
    }
    static void CaptureConsole() {
        Console().clear();
        Console_SetOutputHook([](const char* line) { Console() += line; });
    }

    std::vector<std::unique_ptr<CInstance>> instances_;
    int32_t nextId_ = 100000;
};
