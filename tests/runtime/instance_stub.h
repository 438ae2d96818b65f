// Instances for runtime tests, which link nothing of the world: a stand-in object of kind
// OBJECT_KIND_INSTANCE that carries an id, and the runtime's instance hooks answering for such
// objects (and for nothing else) for the scope's lifetime.
#pragma once

#include "runtime/instance_hooks.h"
#include "runtime/object_base.h"
#include "runtime/object_table.h"

class StubInstance : public BRLayoutObject {
public:
    explicit StubInstance(int32_t instanceId) : BRLayoutObject(4, VALUE_UNSET), id(instanceId) {
        BRObjectBase_Register(this, OBJECT_KIND_INSTANCE);
    }
    int32_t id;
};

class InstanceStubScope {
public:
    InstanceStubScope() : saved_(g_InstanceHooks) {
        g_InstanceHooks = InstanceHooks{};
        g_InstanceHooks.id = [](const BRObjectBase* instance) {
            return static_cast<const StubInstance*>(instance)->id;
        };
        g_InstanceHooks.objectIndex = [](const BRObjectBase*) { return -1; };
        g_InstanceHooks.objectName = [](const BRObjectBase*) { return "<unknown_object>"; };
    }
    ~InstanceStubScope() { g_InstanceHooks = saved_; }
    InstanceStubScope(const InstanceStubScope&) = delete;
    InstanceStubScope& operator=(const InstanceStubScope&) = delete;

private:
    InstanceHooks saved_;
};
