#pragma once
// How every UI root of the game fits the screen: the 1920 x 1080 reference kept whole on any
// screen, by width and by height. The window manager's root and the splash screen's own root
// both go through here, so the two always line up.

namespace engine {
class UIRoot;
}

namespace tharnvale {

class UIObjectConfigurator {
public:
    static void ConfigureUIRoot(engine::UIRoot& root);
};

}  // namespace tharnvale
