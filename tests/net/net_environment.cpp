// The net tests run with the hooks of the layers below and of net in place.
#include <gtest/gtest.h>

#include "net/net_hooks.h"
#include "runtime/runtime_hooks.h"
#include "world/world_hooks.h"

namespace {

class HooksEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        Runtime_RegisterHooks();
        World_RegisterHooks();
        Net_RegisterHooks();
    }
};

const ::testing::Environment* const g_Environment = ::testing::AddGlobalTestEnvironment(new HooksEnvironment);

} // namespace
