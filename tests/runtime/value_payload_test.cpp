#include <gtest/gtest.h>

#include "runtime/string_record.h"
#include "runtime/value_payload.h"

namespace {

TEST(ValuePayload, StringsTakeAReferenceAndOtherKindsCopyNothing) {
    ScopedRValue source;
    RValue_SetString(&source, "shared");
    RValue copy;
    copy.kind = VALUE_STRING;
    copy.flags = 0;
    RValue_CopyRefPayload(&source, &copy);
    EXPECT_EQ(copy.pString, source.pString);
    EXPECT_EQ(source.pString->count, 2);
    RValue_Release(&copy);
    EXPECT_EQ(source.pString->count, 1);

    RValue number;
    RValue_InitReal(&number, 2.0);
    RValue target;
    target.v64 = 77;
    RValue_CopyRefPayload(&number, &target);
    EXPECT_EQ(target.v64, 77);
}

} // namespace
