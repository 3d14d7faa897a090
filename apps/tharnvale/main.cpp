// Tharnvale: the game's executable. Headless for now; see --help.

#include "engine/runner/runner.h"

int main(int argc, char** argv) {
    return engine::RunGameMain(argc, argv);
}
