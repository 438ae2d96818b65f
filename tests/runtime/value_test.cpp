#include <gtest/gtest.h>

#include "runtime/ref_type.h"
#include "runtime/string_record.h"
#include "runtime/value.h"

TEST(RefType, NamesAndCodes) {
    struct Case { const char* name; int32_t code; };
    const Case cases[] = {{"instance", 0x4000001}, {"ds_priority", 0x2000020}, {"room", 0x1000003},
                          {"particle_type", 0x4000010}, {"flexpanel", 0x8000007}, {"tileset", 0x100000D}};
    for (const Case& c : cases) {
        EXPECT_EQ(RefType_FromName(c.name), c.code) << c.name;
        EXPECT_STREQ(RefType_Name(c.code), c.name);
    }
    EXPECT_EQ(RefType_FromName("Room"), -1);
    EXPECT_STREQ(RefType_Name(0x1000010), "unknown");
}
