#include "engine/core/log.h"

int main() {
    engine::Log::Info("Tharnvale");
    return 0;
}
