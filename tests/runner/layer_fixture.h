// A bare room for layer tests: current, with the layer hooks of the start-up (the test environment
// registers them; a test that replaces some gets them back), fresh pools and ids, and every table
// emptied again afterwards. Helpers read a room's layers and a layer's elements as id lists and
// capture console lines.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/console.h"
#include "motion/particle_assets.h"
#include "runner/runner_hooks.h"
#include "sequence/sequence.h"
#include "sequence/sequence_manager.h"
#include "world/collision_lists.h"
#include "world/deferred_changes.h"
#include "world/instance.h"
#include "world/layers/layer_hooks.h"
#include "world/layers/layer_ids.h"
#include "world/layers/layer_instances.h"
#include "world/layers/layer_pools.h"
#include "world/layers/layer_records.h"
#include "world/layers/layer_removal.h"
#include "world/layers/layer_runtime.h"
#include "world/layers/layers.h"
#include "world/room.h"
#include "world/room_table.h"

class LayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Room_FreeAll(); // fresh pools and ids
        room_ = new CRoom();
        CurrentRoom = room_;
    }
    void TearDown() override {
        delete room_;
        CurrentRoom = nullptr;
        Runner_ClearInstanceSets();
        CollisionTrees_Reset();
        Room_FreeAll();
        SequenceManager::Reset();
        ParticleSystemAssets_Reset();
        g_LayerHooks = LayerHooks(); // a test may have replaced some
        Runner_RegisterHooks();
        Console_SetOutputHook(nullptr);
    }

    // An instance of no object at a depth, added to the room (and placed on a layer by depth).
    CInstance* Spawn(float depth) {
        auto* instance = new CInstance(0, 0, Room_NextInstanceId(), -1, false);
        instance->i_depth = depth;
        room_->AddInstance(instance);
        return instance;
    }
    // An element added to the layer with the next id.
    template <typename T>
    T* Add(RoomLayer* layer, int32_t order = 0) {
        T* e = ElementPool::Take<T>();
        e->order = order;
        Layer_AddElement(room_, layer, e, false);
        return e;
    }

    static std::vector<int32_t> LayerIds(const CRoom* room) {
        std::vector<int32_t> ids;
        for (const RoomLayer* l = room->m_layersFirst; l; l = l->next) ids.push_back(l->id);
        return ids;
    }
    static std::vector<int32_t> ElementIds(const RoomLayer* layer) {
        std::vector<int32_t> ids;
        for (const LayerElement* e = layer->first; e; e = e->next) ids.push_back(e->id);
        return ids;
    }
    RoomLayer* LayerOf(const CInstance* instance) const {
        return Layer_FindLayerById(room_, instance->m_layerId);
    }

    static std::string& Console() {
        static std::string text;
        return text;
    }
    static void CaptureConsole() {
        Console().clear();
        Console_SetOutputHook([](const char* line) { Console() += line; });
    }

    CRoom* room_ = nullptr;
};
