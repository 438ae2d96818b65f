#include "input/input_records.h"

#include <cstring>

namespace {
InputRecord g_Records[INPUT_RECORD_COUNT];
} // namespace

InputRecord* InputRecords() {
    return g_Records;
}

int32_t InputRecords_Count() {
    return INPUT_RECORD_COUNT;
}

void InputRecords_Clear() {
    std::memset(g_Records, 0, sizeof g_Records);
}
