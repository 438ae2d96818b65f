// The debug built-ins as scripts call them: the graphics built-ins registered, instances entered in
// the id map, and the overlay's views, references and fonts emptied after each test.
#pragma once

#include <cfloat>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "draw/graphics_functions.h"
#include "runtime/array.h"
#include "runtime/calls_fixture.h"
#include "runtime/conversions.h"
#include "runtime/ref_type.h"
#include "runtime/variable_names.h"
#include "ui/debug_fonts.h"
#include "ui/debug_overlay.h"
#include "ui/debug_refs.h"
#include "ui/debug_view_control.h"
#include "ui/ui_hooks.h"
#include "world/instance.h"
#include "world/instance_map.h"

class DebugTest : public CallsTest {
protected:
    void SetUp() override {
        CallsTest::SetUp();
        UI_Free();
        GraphicsFunctions_Register();
        g_DebugOverlayWord = 0;
    }
    void TearDown() override {
        UI_Free();
        instances_.clear();
        g_DebugOverlayWord = 0;
        CallsTest::TearDown();
    }

    // Calls the built-in with the values (released afterwards); the result holds no payload to
    // release unless the test asks for texts.
    RValue Call(const char* name, std::initializer_list<RValue> values, BRObjectBase* self = nullptr) {
        std::vector<RValue> args(values);
        std::vector<RValue*> pointers;
        for (RValue& a : args) pointers.push_back(&a);
        RValue result;
        RValue_InitUndefined(&result);
        result.flags = 0;
        struct Release {
            std::vector<RValue>& args;
            ~Release() {
                for (RValue& a : args) RValue_Release(&a);
            }
        } release{args};
        Builtin_CallByIndex(self, self, result, static_cast<int32_t>(args.size()), Function_Find(name),
                            pointers.data());
        return result;
    }
    // The control, view or section a built-in returned.
    template <typename T = DBGBoundControl>
    T* Made(const RValue& result) {
        EXPECT_EQ(result.kind, VALUE_PTR);
        return static_cast<T*>(static_cast<DBGControl*>(result.ptr));
    }

    static RValue Str(const char* text) {
        RValue v = Undefined();
        RValue_SetString(&v, text);
        return v;
    }
    static RValue Ref(int32_t type, int32_t index) {
        RValue v;
        RValue_InitRefValue(&v, type, index);
        v.flags = 0;
        return v;
    }
    static RValue Int32(int32_t i) {
        RValue v;
        RValue_InitInt32(&v, i);
        v.flags = 0;
        return v;
    }
    static RValue Bool(bool b) {
        RValue v;
        RValue_InitBool(&v, b);
        v.flags = 0;
        return v;
    }
    // A new array value of the values (taken).
    static RValue ArrayOf(std::initializer_list<RValue> items) {
        RValueArray* array = Array_Create();
        Array_SetLength(array, static_cast<int32_t>(items.size()));
        int32_t k = 0;
        for (const RValue& item : items) array->items[k++] = item;
        RValue v;
        v.pArray = array;
        v.kind = VALUE_ARRAY;
        v.flags = 0;
        return v;
    }
    static int32_t RefIndex(const RValue& dbgref) {
        EXPECT_EQ(dbgref.kind, VALUE_REF);
        EXPECT_EQ(RValue_RefType(dbgref), REFTYPE_DBGREF);
        return RValue_RefIndex(dbgref);
    }
    static std::string RefName(const RValue& dbgref) {
        const DbgRef* ref = DbgRef_Get(RefIndex(dbgref));
        return ref ? ref->name : "<none>";
    }
    static double ReadNumber(const RValue& dbgref) {
        ScopedRValue value;
        if (!DbgRef_Read(RefIndex(dbgref), &value)) return std::nan("");
        return RValue_ToReal(&value);
    }

    // An instance in the id map (id from 100001 up).
    CInstance* Spawn() {
        instances_.push_back(std::make_unique<CInstance>(0.0f, 0.0f, nextId_++, -1, false));
        Instance_AddToIdMap(instances_.back().get());
        return instances_.back().get();
    }
    static void SetNumber(BRObjectBase* object, const char* name, double value) {
        RValue v = Number(value);
        object->SetVariable(Variable_IdForName(name), ARRAY_INDEX_WHOLE, &v);
    }
    // A reference to a number variable of a fresh struct.
    RValue NumberRef(const char* name, double value) {
        BRObjectBase* owner = JS_NewObject();
        SetNumber(owner, name, value);
        return Call("ref_create", {ObjectValue(owner), Str(name)});
    }

private:
    std::vector<std::unique_ptr<CInstance>> instances_;
    int32_t nextId_ = 100001;
};
