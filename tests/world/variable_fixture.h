// A world for variable-access tests: the built-in variables registered, the variable names started,
// object types, instances (in the id map and, when asked, in the current room) and structs, and
// every piece of global state the access paths read put back afterwards.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "base/memory_manager.h"
#include "runtime/builtin_variables.h"
#include "runtime/error_report.h"
#include "runtime/global_object.h"
#include "runtime/js_object.h"
#include "runtime/object_base.h"
#include "runtime/object_table.h"
#include "runtime/variable_access.h"
#include "runtime/variable_names.h"
#include "world/instance_list.h"
#include "world/instance_map.h"
#include "world/variable_builtin.h"
#include "world/world_fixture.h"

class VariableTest : public WorldTest {
protected:
    void SetUp() override {
        MemoryManager_Init();
        Code_Variable_Init(0, 64, 0);
        // The shared prototypes hold variables by the ids of the names as they were when they were
        // made: start them again with this test's names.
        Struct_ForgetSharedPrototype();
        JS_ForgetPrototypes();
        Instance_ForgetSharedPrototype();
        Variable_Global_Init();
        Variable_BuiltIn_Init();
        Variable_ClearLookupFlags();
        GlobalObject_Forget();
    }
    void TearDown() override {
        g_ErrorsSuppressed = false;
        g_RunningCode = nullptr;
        g_RunningSelf = nullptr;
        GlobalObject_Forget();
        WorldTest::TearDown();
        Variable_ClearLookupFlags();
    }

    static int32_t Id(const char* name) { return Variable_IdForName(name); }
    static int32_t Builtin(const char* name) { return BuiltinVariable_FindIndex(name); }

    static BRObjectBase* NewStruct() {
        BRObjectBase* object = BRObjectBase_Alloc(OBJECT_DEFAULT_SLOT_COUNT, VALUE_UNSET, OBJECT_KIND_STRUCT);
        RValue v;
        RValue_InitObject(&v, object);
        SetupStructObject(&v);
        return object;
    }
    static RValue Number(double d) {
        RValue v;
        RValue_InitReal(&v, d);
        v.flags = 0;
        return v;
    }
    static RValue Object(BRObjectBase* object) {
        RValue v;
        RValue_InitObject(&v, object);
        v.flags = 0;
        return v;
    }

    // An instance entered in the id map (and in the current room's list when inRoom).
    CInstance* Spawn(int32_t objectIndex = -1, bool inRoom = false) {
        CInstance* instance = Make(0, 0, objectIndex);
        Instance_AddToIdMap(instance);
        if (inRoom) Room_AddInstance(instance);
        return instance;
    }

    // The message of the runtime error the call raised, "<no error>" when it raised none.
    template <typename F>
    static std::string ErrorOf(F&& f) {
        try {
            f();
        } catch (const RuntimeErrorException& e) {
            return e.message();
        }
        return "<no error>";
    }

    CRoom room_;
};
