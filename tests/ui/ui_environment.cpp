// The UI layer's tests run with the hooks of the runtime and the world (instances for references)
// and the overlay behind the debug built-ins of draw.
#include <gtest/gtest.h>

#include "runtime/runtime_hooks.h"
#include "ui/ui_hooks.h"
#include "world/world_hooks.h"

namespace {

class HooksEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        Runtime_RegisterHooks();
        World_RegisterHooks();
        UI_RegisterHooks();
    }
};

const ::testing::Environment* const g_Environment = ::testing::AddGlobalTestEnvironment(new HooksEnvironment);

} // namespace
