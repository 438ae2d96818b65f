// The drawing layer's tests run with every layer's hooks in place, as Runner_Main registers them.
#include <gtest/gtest.h>

#include "runner/runner_hooks.h"

namespace {

class HooksEnvironment : public ::testing::Environment {
public:
    void SetUp() override { Runner_RegisterHooks(); }
};

const ::testing::Environment* const g_Environment = ::testing::AddGlobalTestEnvironment(new HooksEnvironment);

} // namespace
