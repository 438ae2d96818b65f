#include "io/os_type.h"

int32_t GetOSType() {
    return 0;
}
