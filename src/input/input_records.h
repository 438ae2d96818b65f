// The input devices' records that a saved game keeps: a table of records of two 16-bit and ten
// 32-bit fields each, with its count (128 once the input has started).
//
// LEAST(input) until the input devices land: the table holds what was stored in it and nothing
// reads or writes its fields yet; the devices give the fields their meaning.
#pragma once

#include <cstdint>

constexpr int32_t INPUT_RECORD_COUNT = 128;

struct InputRecord {
    int16_t half[2];
    int32_t word[10];
};

// The table (INPUT_RECORD_COUNT records) and its count.
InputRecord* InputRecords();
int32_t InputRecords_Count();
// Every record back to zero.
void InputRecords_Clear();
