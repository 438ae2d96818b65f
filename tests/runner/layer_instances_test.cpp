// Instances on layers, depth changes between stages, element removal and layer destruction, and the
// view state of UI layers.
#include <gmock/gmock.h>

#include "layer_fixture.h"
#include "runtime/builtin_variables.h"
#include "runtime/ref_type.h"
#include "world/deferred_changes.h"
#include "world/layers/layer_view_state.h"
#include "world/variable_builtin.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

class LayerInstanceTest : public LayerTest {
protected:
    // A depth written during a stage, applied between stages.
    static void SetDepth(CInstance* instance, float depth) {
        instance->i_depth = depth;
        Runner_AddLayerMove(instance);
    }
    int32_t ElementIdOf(const CInstance* instance) const {
        const LayerElement* e = Layer_FindInstanceElement(room_->m_instanceElementMap, instance->id);
        return e ? e->id : -1;
    }
};

TEST_F(LayerInstanceTest, PlacementByDepthTruncatesAndUsesAutomaticLayersOnly) {
    RoomLayer* named = Layer_CreateLayer(room_, 100, "Instances", LAYER_KIND_ROOM);
    CInstance* a = Spawn(100);
    CInstance* b = Spawn(100.9f);
    EXPECT_NE(a->m_layerId, named->id) << "a layer from the data or layer_create is never used by depth";
    EXPECT_EQ(a->m_layerId, b->m_layerId);
    EXPECT_TRUE(LayerOf(a)->automatic);
    EXPECT_EQ(LayerOf(a)->elementCount, 2);
    CInstance* c = Spawn(-99);
    CInstance* d = Spawn(-99.7f);
    EXPECT_EQ(c->m_layerId, d->m_layerId) << "-99.7 truncates toward zero";
    EXPECT_EQ(LayerOf(d)->depth, -99);
    EXPECT_EQ(d->i_depth, -99.0f);
    EXPECT_TRUE(d->m_Instflags & INSTFLAG_ON_LAYER);
    EXPECT_FALSE(d->m_Instflags & INSTFLAG_UI_LAYER);
}

TEST_F(LayerInstanceTest, ADeeperUILayerAtTheStartEndsTheWalkForAPlacementByDepth) {
    CInstance* first = Spawn(10);
    const int32_t automatic = first->m_layerId;
    Layer_CreateLayer(room_, 50, "ui", LAYER_KIND_UI);
    CInstance* second = Spawn(10);
    EXPECT_NE(second->m_layerId, automatic);
    EXPECT_TRUE(LayerOf(second)->automatic);
}

TEST_F(LayerInstanceTest, DepthChangesMoveTheLayerOrTheInstance) {
    struct Case {
        const char* what;
        float to;
        bool shared;            // another instance on the same automatic layer
        bool automaticAtTarget; // an automatic layer with an instance already at the new depth
        bool layerMoves;        // the instance keeps its layer (moved, or merged into the target)
    };
    const Case cases[] = {
        {"alone, by 19.5: the layer moves", 19.5f, false, false, true},
        {"alone, by -5 onto an automatic layer: merged", -5, false, true, false},
        {"alone, by 20: a new layer, the old destroyed", 20, false, false, false},
        {"shared, by 5: leaves for the layer of its depth", 5, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        CInstance* mover = Spawn(0);
        RoomLayer* layer = LayerOf(mover);
        const int32_t layerId = layer->id;
        const int32_t element = ElementIdOf(mover);
        CInstance* neighbour = c.shared ? Spawn(0) : nullptr;
        CInstance* resident = c.automaticAtTarget ? Spawn(c.to) : nullptr;
        SetDepth(mover, c.to);
        EXPECT_EQ(mover->m_layerId, layerId) << "nothing moves before the stage ends";
        Runner_ApplyDeferredChanges();
        const int32_t to = static_cast<int32_t>(c.to);
        ASSERT_NE(LayerOf(mover), nullptr);
        EXPECT_EQ(LayerOf(mover)->depth, to);
        EXPECT_TRUE(LayerOf(mover)->automatic);
        if (c.layerMoves) {
            EXPECT_EQ(mover->m_layerId, layerId);
            EXPECT_EQ(ElementIdOf(mover), element) << "the element goes with its layer";
        } else if (resident) {
            EXPECT_EQ(mover->m_layerId, resident->m_layerId);
            EXPECT_EQ(ElementIdOf(mover), element) << "merged elements keep their ids";
            EXPECT_EQ(Layer_FindLayerById(room_, layerId), nullptr) << "the merged layer is freed";
        } else {
            EXPECT_NE(mover->m_layerId, layerId);
        }
        EXPECT_EQ(Layer_FindLayerById(room_, layerId) != nullptr, c.layerMoves || c.shared);
        if (neighbour) {
            EXPECT_EQ(neighbour->m_layerId, layerId);
        }
        EXPECT_FALSE(Runner_IsLayerMove(mover));
    }
}

TEST_F(LayerInstanceTest, MergingKeepsTheThreeRunsOfBothLayers) {
    RoomLayer* from = Layer_CreateAutomaticLayer(room_, 0);
    RoomLayer* into = Layer_CreateAutomaticLayer(room_, 10);
    auto place = [&](RoomLayer* layer, bool deactivated) {
        CInstance* i = Spawn(static_cast<float>(layer->depth));
        if (deactivated) {
            i->Deactivate();
            Runner_ApplyDeferredChanges();
        }
        return ElementIdOf(i);
    };
    const int32_t fromActive = place(from, false);
    const int32_t fromOther = Add<LayerSpriteElement>(from)->id;
    const int32_t fromDeactivated = place(from, true);
    const int32_t intoActive = place(into, false);
    const int32_t intoOther = Add<LayerTextElement>(into)->id;
    const int32_t intoDeactivated = place(into, true);
    EXPECT_THAT(ElementIds(from), ElementsAre(fromActive, fromOther, fromDeactivated));
    const int32_t fromId = from->id;
    Layer_SetDepth(room_, from, 10, true);
    EXPECT_EQ(Layer_FindLayerById(room_, fromId), nullptr);
    EXPECT_THAT(ElementIds(into),
                ElementsAre(fromActive, intoActive, fromOther, intoOther, fromDeactivated, intoDeactivated));
    EXPECT_EQ(into->elementCount, 6);
    for (const LayerElement* e = into->first; e; e = e->next) {
        EXPECT_EQ(e->layer, into);
        if (e->type == LAYER_ELEMENT_INSTANCE) {
            EXPECT_EQ(static_cast<const LayerInstanceElement*>(e)->instance->m_layerId, into->id);
        }
    }
}

TEST_F(LayerInstanceTest, LayerDepthMovesStayAmongLayersOfTheirKind) {
    RoomLayer* ui = Layer_CreateLayer(room_, 100, "ui", LAYER_KIND_UI);
    RoomLayer* a = Layer_CreateLayer(room_, 0, "a", LAYER_KIND_ROOM);
    RoomLayer* b = Layer_CreateLayer(room_, 10, "b", LAYER_KIND_ROOM);
    RoomLayer* c = Layer_CreateLayer(room_, 20, "c", LAYER_KIND_ROOM);
    Layer_SetDepth(room_, c, -1000, false);
    EXPECT_THAT(LayerIds(room_), ElementsAre(ui->id, c->id, a->id, b->id)) << "right after the last UI layer";
    Layer_SetDepth(room_, c, 10, false);
    EXPECT_THAT(LayerIds(room_), ElementsAre(ui->id, a->id, b->id, c->id))
        << "rising: after the layers of 10";
    Layer_SetDepth(room_, c, 0, false);
    EXPECT_THAT(LayerIds(room_), ElementsAre(ui->id, c->id, a->id, b->id))
        << "falling: before the layers of 0";
    Layer_SetDepth(room_, a, 500, true);
    EXPECT_THAT(LayerIds(room_), ElementsAre(ui->id, c->id, b->id, a->id));
    EXPECT_EQ(room_->m_layerCount, 4);
}

TEST_F(LayerInstanceTest, DeactivatedInstancesKeepTheirElementsAtTheEnd) {
    RoomLayer* layer = Layer_CreateLayer(room_, 0, "l", LAYER_KIND_ROOM);
    CInstance* a = Spawn(0);
    CInstance* b = Spawn(0);
    for (CInstance* i : {a, b}) {
        room_->RemoveInstanceFromLayer(i);
        Layer_AddInstance(room_, layer, i, 0);
    }
    const int32_t sprite = Add<LayerSpriteElement>(layer)->id;
    EXPECT_THAT(ElementIds(layer), ElementsAre(ElementIdOf(b), ElementIdOf(a), sprite));
    b->Deactivate();
    Runner_ApplyDeferredChanges();
    EXPECT_THAT(ElementIds(layer), ElementsAre(ElementIdOf(a), sprite, ElementIdOf(b)));
    // Taken off and put back while in the deactivated list: at the end.
    room_->RemoveInstanceFromLayer(b);
    Layer_AddInstance(room_, layer, b, 0);
    EXPECT_EQ(layer->last->id, ElementIdOf(b));
    b->Activate();
    Runner_ApplyDeferredChanges();
    EXPECT_EQ(layer->first->id, ElementIdOf(b));
}

TEST_F(LayerInstanceTest, AddingAnInstanceTwiceWarnsAndChangesNothing) {
    RoomLayer* layer = Layer_CreateLayer(room_, 0, "l", LAYER_KIND_ROOM);
    CInstance* a = Spawn(0);
    const int32_t onLayer = a->m_layerId;
    a->m_Instflags &= ~INSTFLAG_ON_LAYER; // as if its flag were lost: the map still knows its element
    CaptureConsole();
    Layer_AddInstance(room_, layer, a, 0);
    EXPECT_THAT(Console(), HasSubstr("Attempting to add instance " + std::to_string(a->id) +
                                     " multiple times to a layer\n"));
    EXPECT_EQ(layer->elementCount, 0);
    EXPECT_EQ(a->m_layerId, onLayer);
}

TEST_F(LayerInstanceTest, LayerAndOnUiLayerFlagsFollowTheLayerKind) {
    RoomLayer* screen = Layer_CreateLayer(room_, 0, "hud", LAYER_KIND_SCREEN_UI);
    CInstance* a = Spawn(3);
    room_->RemoveInstanceFromLayer(a);
    Layer_AddInstance(room_, screen, a, 0);
    EXPECT_TRUE(a->m_Instflags & INSTFLAG_UI_LAYER);
    EXPECT_TRUE(a->m_Instflags & INSTFLAG_SCREEN_UI_LAYER);
    // Removing its element releases its run-time part: the instance is on no layer.
    Layer_RemoveElement(room_, ElementIdOf(a), true, false, true);
    EXPECT_FALSE(a->m_Instflags & (INSTFLAG_ON_LAYER | INSTFLAG_UI_LAYER | INSTFLAG_SCREEN_UI_LAYER));
    EXPECT_EQ(a->m_layerId, -1);
    Layer_AddInstance(room_, screen, a, 0);
    room_->RemoveInstanceFromLayer(a);
    EXPECT_FALSE(a->m_Instflags & (INSTFLAG_ON_LAYER | INSTFLAG_UI_LAYER | INSTFLAG_SCREEN_UI_LAYER));
    EXPECT_EQ(screen->elementCount, 0);
    EXPECT_NE(Layer_FindLayerById(room_, screen->id), nullptr) << "only automatic layers go when empty";
}

TEST_F(LayerInstanceTest, RemovingAnInstanceFromAnotherLayerWarnsAndChangesNothing) {
    RoomLayer* other = Layer_CreateLayer(room_, 5, "other", LAYER_KIND_ROOM);
    CInstance* a = Spawn(0);
    const int32_t layer = a->m_layerId;
    CaptureConsole();
    Layer_RemoveInstance(room_, other, a);
    EXPECT_THAT(Console(), HasSubstr("Layer system integrity compromised, instance " + std::to_string(a->id) +
                                     " not on layer " + std::to_string(other->id)));
    EXPECT_EQ(a->m_layerId, layer);
    EXPECT_EQ(LayerOf(a)->elementCount, 1);
}

TEST_F(LayerInstanceTest, MarkedElementsWaitForTheStageAndStoredRoomsRemoveAtOnce) {
    RoomLayer* automatic = Layer_CreateAutomaticLayer(room_, 0);
    auto* sprite = Add<LayerSpriteElement>(automatic);
    const int32_t id = sprite->id;
    Layer_MarkForRemoval(room_, sprite);
    Layer_MarkForRemoval(room_, sprite);
    EXPECT_EQ(Layer_PendingRemovalCount(), 1);
    EXPECT_EQ(Layer_FindElement(room_, id), sprite) << "still findable during the stage";
    EXPECT_EQ(LayerElement_As<LayerSpriteElement>(sprite), nullptr) << "no longer seen as a sprite";
    EXPECT_EQ(sprite->Type(), LAYER_ELEMENT_SPRITE);
    Runner_ApplyDeferredChanges();
    EXPECT_EQ(Layer_FindElement(room_, id), nullptr);
    EXPECT_EQ(Layer_PendingRemovalCount(), 0);
    EXPECT_EQ(Layer_FindLayerById(room_, automatic->id), nullptr) << "an automatic layer left empty goes";

    CRoom stored;
    RoomLayer* kept = Layer_CreateLayer(&stored, 0, "kept", LAYER_KIND_ROOM);
    auto* other = ElementPool::Take<LayerSpriteElement>();
    const int32_t otherId = Layer_AddElement(&stored, kept, other, false);
    Layer_MarkForRemoval(&stored, other);
    EXPECT_EQ(Layer_FindElement(&stored, otherId), nullptr);
    EXPECT_EQ(Layer_PendingRemovalCount(), 0);
    EXPECT_NE(Layer_FindLayerById(&stored, kept->id), nullptr) << "a named layer stays, empty";
}

TEST_F(LayerInstanceTest, RemovingAllLayersHoldsUILayersAndLeavesUsableMaps) {
    RoomLayer* ui = Layer_CreateLayer(room_, 0, "ui", LAYER_KIND_UI);
    auto* text = Add<LayerTextElement>(ui);
    RoomLayer* plain = Layer_CreateLayer(room_, 0, "plain", LAYER_KIND_ROOM);
    const int32_t sprite = Add<LayerSpriteElement>(plain)->id;
    Layer_FindElement(room_, sprite);
    Layer_RemoveAllLayers(room_);
    EXPECT_EQ(room_->m_layersFirst, nullptr);
    EXPECT_EQ(room_->m_layerCount, 0);
    EXPECT_EQ(Layer_PendingLayerCount(), 1);
    EXPECT_EQ(Layer_FindElement(room_, sprite), nullptr) << "the maps are empty, not freed";
    EXPECT_EQ(Layer_FindElement(room_, text->id), nullptr);
    EXPECT_EQ(Layer_FindLayerById(room_, ui->id), nullptr);
    Layer_FlushPendingLayers(room_);
    EXPECT_EQ(Layer_FindElement(room_, text->id), text);
    EXPECT_EQ(Layer_PendingLayerCount(), 0);
}

TEST_F(LayerInstanceTest, TheLayerVariableNamesOnlyLayersTheRunnerDidNotMake) {
    Variable_BuiltIn_Init();
    const int32_t layerVar = BuiltinVariable_FindIndex("layer");
    const int32_t onUi = BuiltinVariable_FindIndex("on_ui_layer");
    RoomLayer* named = Layer_CreateLayer(room_, 7, "named", LAYER_KIND_ROOM);
    RoomLayer* ui = Layer_CreateLayer(room_, 0, "ui", LAYER_KIND_UI);
    CInstance* a = Spawn(3);
    auto read = [&](int32_t id) {
        RValue out;
        RValue_InitUndefined(&out);
        EXPECT_TRUE(BuiltinVariable_Get(a, id, NoArrayIndex, &out));
        return out.kind == VALUE_REF ? static_cast<double>(RValue_RefIndex(out)) : out.val;
    };
    auto write = [&](int32_t layerId) {
        RValue value;
        RValue_InitRefValue(&value, REFTYPE_LAYER, layerId);
        EXPECT_TRUE(BuiltinVariable_Set(a, layerVar, NoArrayIndex, &value));
    };
    EXPECT_EQ(read(layerVar), -1) << "an automatic layer reads as none";
    write(named->id);
    EXPECT_EQ(read(layerVar), named->id);
    EXPECT_EQ(a->i_depth, 7.0f);
    EXPECT_EQ(read(onUi), 0);
    write(ui->id);
    EXPECT_EQ(read(onUi), 1);
    EXPECT_EQ(named->elementCount, 0);
    write(4321);
    EXPECT_EQ(a->m_layerId, 4321) << "an unknown layer is kept as the instance's layer id";
    EXPECT_FALSE(a->m_Instflags & INSTFLAG_ON_LAYER);
    EXPECT_EQ(read(layerVar), -1);
    BuiltinVariable_Clear();
}

// The view hooks record what the drawing would do.
struct ViewLog {
    static std::vector<std::string>& Lines() {
        static std::vector<std::string> lines;
        return lines;
    }
    static float* View() {
        static float view[4];
        return view;
    }
};

TEST_F(LayerInstanceTest, UILayersOfKindTwoDrawRelativeToTheViewPortAndGiveTheCameraBack) {
    ViewLog::Lines().clear();
    float* view = ViewLog::View();
    view[0] = 30;
    view[1] = 40;
    view[2] = 320.75f;
    view[3] = 240.5f;
    static int cameraToken;
    LayerHooks& h = g_LayerHooks;
    h.getViewport = [](int32_t out[4]) {
        out[0] = 1;
        out[1] = 2;
        out[2] = 300;
        out[3] = 200;
    };
    h.setViewport = [](int32_t x, int32_t y, int32_t w, int32_t hh) {
        ViewLog::Lines().push_back("viewport " + std::to_string(x) + " " + std::to_string(y) + " " +
                                   std::to_string(w) + " " + std::to_string(hh));
    };
    h.currentView = [] { return 1; };
    h.portScale = [](float* x, float* y) {
        *x = 1.5f;
        *y = 0.5f;
    };
    h.activeCamera = [] { return reinterpret_cast<CCamera*>(&cameraToken); };
    h.cameraBeginScript = [](CCamera*) { ViewLog::Lines().push_back("begin"); };
    h.cameraEndScript = [](CCamera*) { ViewLog::Lines().push_back("end"); };
    h.cameraUpdateView = [](CCamera*) { ViewLog::Lines().push_back("update"); };
    h.cameraGetView = [](CCamera*, float out[4]) {
        for (int k = 0; k < 4; ++k) out[k] = ViewLog::View()[k];
    };
    h.cameraSetView = [](CCamera*, float x, float y, float w, float hh, float angle) {
        char line[96];
        snprintf(line, sizeof line, "view %g %g %g %g %g", x, y, w, hh, angle);
        ViewLog::Lines().push_back(line);
    };
    RoomLayer* ui = Layer_CreateLayer(room_, 0, "ui", LAYER_KIND_UI);
    RoomLayer* screen = Layer_CreateLayer(room_, 0, "screen", LAYER_KIND_SCREEN_UI);
    room_->m_views[1].xport = 10;
    room_->m_views[1].yport = 20;
    room_->m_views[1].wport = 101;
    room_->m_views[1].hport = 51;

    LayerViewState_Save(screen);
    LayerViewState_Restore(screen);
    EXPECT_TRUE(ViewLog::Lines().empty()) << "only kind 2 switches the view state";

    room_->m_enableViews = true;
    LayerViewState_Save(ui);
    LayerViewState_Restore(ui);
    EXPECT_THAT(ViewLog::Lines(),
                ElementsAre("begin", "update", "viewport 15 10 151 25", "view 0 0 320.75 240.5 0",
                            "viewport 1 2 300 200", "end", "view 30 40 320 240 0"));

    ViewLog::Lines().clear();
    room_->m_enableViews = false;
    LayerViewState_Save(ui);
    LayerViewState_Restore(ui);
    EXPECT_THAT(ViewLog::Lines(), ElementsAre("begin", "update", "end", "view 30 40 320 240 0"))
        << "without views the viewport stays";
}

} // namespace
