// The built-ins' tests run with the hooks of the layers below in place, and the motion layer's
// paths for the motion planners.
#include <gtest/gtest.h>

#include "motion/motion_hooks.h"
#include "runtime/runtime_hooks.h"
#include "world/world_hooks.h"

namespace {

class HooksEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        Runtime_RegisterHooks();
        World_RegisterHooks();
        Motion_RegisterHooks();
    }
};

const ::testing::Environment* const g_Environment = ::testing::AddGlobalTestEnvironment(new HooksEnvironment);

} // namespace
