// Conversions of dynamic values to the native types built-ins and operators work with.
#pragma once

#include <cstdint>

#include "runtime/value.h"

const char* RValue_KindName(const RValue* v);
bool RValue_ToBool(const RValue* v);
int32_t RValue_ToInt32(const RValue* v);
int64_t RValue_ToInt64(const RValue* v);
double RValue_ToReal(const RValue* v);
int64_t RValue_ToPtr(const RValue* v);
