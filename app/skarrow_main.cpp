// skarrow: the Torvex runner linked with the game.
#include "runner/host.h"

int main(int argc, char** argv) {
    return Runner_Main(argc, argv);
}
