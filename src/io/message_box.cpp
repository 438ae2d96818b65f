#include "io/message_box.h"

#include <cstdio>

void ShowMessageBoxUtf8(const char* text) {
    fprintf(stderr, "[Message]\n%s\n[OK]\n", text ? text : "");
    fflush(stderr);
}
