#include "gfx/modal_dialog.h"

void BeforeModalDialog() {}
