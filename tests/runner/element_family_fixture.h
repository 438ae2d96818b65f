// A running game for the element-family built-ins, which compiled scripts call through their name
// slots. rm_main (current) holds an instance layer "Instances" (one obj_probe), an asset layer
// "Assets" (sprite element "Hero", text element "Caption" whose text lies in the data file, one
// tile) and a background layer "Back"; rm_other, not running, holds an asset layer "Far" with a
// sprite element. After the start the font table gets one slot and the sprite table a sprite of
// four frames.
#pragma once

#include <functional>
#include <string>

#include "game_fixture.h"
#include "gfx/font/font_table.h"
#include "runner/runner_hooks.h"
#include "runtime/error_report.h"
#include "runtime/ref_type.h"
#include "world/layers/layer_hooks.h"
#include "world/layers/layer_ids.h"
#include "world/layers/layer_pools.h"
#include "world/layers/layer_removal.h"
#include "world/layers/layers.h"

inline TXL_SCRIPT(scr_element_family_unused) {
    TXL_ENTER(scr_element_family_unused);
    return result;
}

#define ELEMENT_FAMILY_FUNCTIONS(X) X(txl_Script_scr_element_family_unused)
inline const CompiledFunctionEntry kElementFamilyRows[] = {ELEMENT_FAMILY_FUNCTIONS(TXL_ROW)};

class ElementFamilyTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        UseRows(kElementFamilyRows, std::size(kElementFamilyRows));
        StartGame();
    }
    void TearDown() override {
        Layer_TargetRoom = -1;
        g_ErrorsSuppressed = false;
        g_ErrorOccurred = false;
        Layer_ClearPendingRemovals();
        Font_Init();
        g_LayerHooks = LayerHooks(); // a test may have replaced some
        Runner_RegisterHooks();
        GameTest::TearDown();
    }

    void StartGame() {
        datafile::DataFileWriter w = NewGame(kElementFamilyRows, std::size(kElementFamilyRows));
        w.AddObject("obj_probe");
        datafile::RoomDef& main = w.AddRoom("rm_main");
        main.Layer("Instances", datafile::kLayerInstances, 100);
        main.Instance(0, 0, "obj_probe").layer = "Instances";
        datafile::RoomLayerDef& assets = main.Layer("Assets", datafile::kLayerAssets, 200);
        datafile::SpriteElementDef& hero = assets.assets.sprites.emplace_back();
        hero.name = "Hero";
        hero.sprite = 3;
        hero.x = 10;
        hero.y = 20;
        datafile::TextElementDef& caption = assets.assets.texts.emplace_back();
        caption.name = "Caption";
        caption.text = "From the file";
        caption.font = 0;
        datafile::LegacyTileDef& tile = assets.assets.tiles.emplace_back();
        tile.x = 64;
        tile.width = tile.height = 16;
        datafile::RoomLayerDef& back = main.Layer("Back", datafile::kLayerBackground, 300);
        back.background.sprite = 0;
        datafile::RoomDef& other = w.AddRoom("rm_other");
        datafile::RoomLayerDef& far = other.Layer("Far", datafile::kLayerAssets, 10);
        far.assets.sprites.emplace_back().name = "Distant";
        w.AddFont("fnt_main");
        Start(w);
        ASSERT_NE(CurrentRoom, nullptr);
        font_ = Font_Find("fnt_main");
        sprite4_ = Sprite_AddNew("spr_four");
        Sprite_Get(sprite4_)->frameCount = 4;
    }

    // The message of the runtime error the call raised, "<no error>" when none.
    static std::string ErrorOf(const std::function<void()>& call) {
        try {
            call();
        } catch (const RuntimeErrorException& e) {
            return e.message();
        }
        return "<no error>";
    }
    // The result of a call whose errors are suppressed, so the built-in returns after reporting;
    // *reported tells whether it reported one.
    static txl::Value Suppressed(const std::function<txl::Value()>& call, bool* reported) {
        g_ErrorsSuppressed = true;
        g_ErrorOccurred = false;
        txl::Value result = call();
        *reported = g_ErrorOccurred;
        g_ErrorsSuppressed = false;
        g_ErrorOccurred = false;
        return result;
    }

    static RoomLayer* LayerNamed(const char* name, CRoom* room = CurrentRoom) {
        return Layer_FindLayerByName(room, name);
    }
    // The first element of the type on the named layer of the current room.
    static LayerElement* First(const char* layer, uint32_t type) {
        for (LayerElement* e = LayerNamed(layer)->first; e; e = e->next) {
            if (e->type == type) return e;
        }
        return nullptr;
    }
    template <typename T>
    static T* Element(int32_t id, CRoom* room = CurrentRoom) {
        return LayerElement_As<T>(Layer_FindElement(room, id));
    }
    static bool IsRef(const RValue& v, int32_t type, int32_t index) {
        return v.kind == VALUE_REF && RValue_RefType(v) == type && RValue_RefIndex(v) == index;
    }

    int32_t font_ = -1;
    int32_t sprite4_ = -1;
};
