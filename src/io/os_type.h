// The operating-system type code the runner reports (gamepad mappings, the profiler's report and the
// debugger link compare or print it): 0, the code of the Windows desktop, which this runner stands in
// for on every platform.
#pragma once

#include <cstdint>

int32_t GetOSType();
