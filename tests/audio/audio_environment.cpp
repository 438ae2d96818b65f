// Every audio test runs with the hooks of the layers it links in place, as the host registers them.
#include <gtest/gtest.h>

#include "audio/audio_hooks.h"
#include "runtime/runtime_hooks.h"

namespace {

class HooksEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        Runtime_RegisterHooks();
        Audio_RegisterHooks();
    }
};

const ::testing::Environment* const g_Environment = ::testing::AddGlobalTestEnvironment(new HooksEnvironment);

} // namespace
