# The desktop's keys and mouse on the heads-up display, through the executable. (The window
# runs, tests/scripts/window_*.txt, take pictures: the window tests run them,
# tests/engine/desktop/game_window_test.cpp.)
tharnvale_scripted_run(desktop_keys Start)
