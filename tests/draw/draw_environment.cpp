// The drawing layer's tests run with every layer's hooks in place, as Runner_Main registers them.
#include <gtest/gtest.h>

#include <cstdint>

#include "gfx/vertex_format.h"
#include "runner/runner_hooks.h"

// The id of the first vertex format this process made, before any test ran.
uint32_t g_FirstVertexFormatId = 0;

namespace {

class HooksEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        Runner_RegisterHooks();
        g_FirstVertexFormatId = static_cast<uint32_t>(VertexFormat_End(VertexFormat_Begin()));
        VertexFormat_Delete(g_FirstVertexFormatId);
    }
};

const ::testing::Environment* const g_Environment = ::testing::AddGlobalTestEnvironment(new HooksEnvironment);

} // namespace
