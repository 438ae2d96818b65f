// skarrow: the Torvex runner linked with the game.
#include "runner/command_line.h"

int main(int argc, char** argv) {
    Runner_PrintBanner();
    return 0;
}
