#include "io/buffer.h"
