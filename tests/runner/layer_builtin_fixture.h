// The layer room of LayerTest with the layer table registered: built-ins are called by name with
// authoring-layer values, and each call's result, raised error and printed lines are kept.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "gfx/background.h"
#include "layer_fixture.h"
#include "runtime/arguments.h"
#include "runtime/array.h"
#include "runtime/error_report.h"
#include "runtime/functions/function_registry.h"
#include "runtime/ref_type.h"
#include "runtime/txl/value.h"
#include "world/layers/layer_builtins.h"

class LayerBuiltinTest : public LayerTest {
protected:
    void SetUp() override {
        LayerTest::SetUp();
        Function_Free();
        Layer_RegisterBuiltins();
        CaptureConsole();
    }
    void TearDown() override {
        Function_Free();
        Background_FreeAll();
        Layer_TargetRoom = -1;
        g_WarningsAreErrors = false;
        LayerTest::TearDown();
    }

    struct Outcome {
        txl::Value result;
        std::string error;  // the runtime error raised, if any
        std::string output; // what was printed (warnings)
        bool Printed(const std::string& part) const { return output.find(part) != std::string::npos; }
    };

    // Calls the built-in of that name as the compiled code calls it.
    Outcome Call(const char* name, std::vector<txl::Value> args = {}, BRObjectBase* self = nullptr) {
        const int32_t index = Function_Find(name);
        EXPECT_GE(index, 0) << name;
        Outcome out;
        if (index < 0) return out;
        const BuiltinFunctionRecord* record = Function_Record(index);
        Console().clear();
        RValue result;
        RValue_InitUndefined(&result);
        try {
            CurrentBuiltinScope scope(record);
            record->function(result, self, self, static_cast<int32_t>(args.size()), args.data());
        } catch (const RuntimeErrorException& e) {
            out.error = e.message();
        }
        out.result = txl::Value::Adopt(result);
        out.output = Console();
        return out;
    }

    static txl::Value Ref(int32_t type, int32_t index) {
        txl::Value v;
        RValue_InitRefValue(&v, type, index);
        return v;
    }
    static txl::Value LayerRef(const RoomLayer* layer) { return Ref(REFTYPE_LAYER, layer->id); }

    // A result's reference type and index.
    static bool IsRef(const RValue& v, int32_t type, int32_t index) {
        return v.kind == VALUE_REF && RValue_RefType(v) == type && RValue_RefIndex(v) == index;
    }
    // The elements of an array result.
    static std::vector<txl::Value> Items(const RValue& v) {
        std::vector<txl::Value> items;
        if (v.kind != VALUE_ARRAY || !v.pArray) return items;
        for (int32_t i = 0; i < v.pArray->length; ++i) items.emplace_back(v.pArray->items[i]);
        return items;
    }

    // A tileset of `tiles` tiles (tile i shows image i), 16 x 16 pixels a tile, one frame.
    static int32_t AddTileset(int32_t tiles) {
        const int32_t index = Background_Add("ts");
        CBackground* t = Background_Get(index);
        t->tileWidth = t->tileHeight = 16;
        t->tileColumns = 4;
        t->tileCount = tiles;
        t->framesPerTile = 1;
        for (int32_t i = 0; i < tiles; ++i) t->frames.push_back(static_cast<uint32_t>(i));
        return index;
    }
};
