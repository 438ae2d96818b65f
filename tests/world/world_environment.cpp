// Every world test runs with the runtime's and the world's hooks in place, as the host registers
// them at start-up; the layers above the world are not linked.
#include <gtest/gtest.h>

#include "runtime/runtime_hooks.h"
#include "world/world_hooks.h"

namespace {

class HooksEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        Runtime_RegisterHooks();
        World_RegisterHooks();
    }
};

const ::testing::Environment* const g_Environment = ::testing::AddGlobalTestEnvironment(new HooksEnvironment);

} // namespace
