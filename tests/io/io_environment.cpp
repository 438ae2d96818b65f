// Every io test runs with the runtime's hooks into base in place, as the host registers them.
#include <gtest/gtest.h>

#include "runtime/runtime_hooks.h"

namespace {

class HooksEnvironment : public ::testing::Environment {
public:
    void SetUp() override { Runtime_RegisterHooks(); }
};

const ::testing::Environment* const g_Environment = ::testing::AddGlobalTestEnvironment(new HooksEnvironment);

} // namespace
