// Mesa's driver is unloaded with its allocations still held, and SDL's D-Bus link keeps its
// own: neither is ours, and once the driver is unloaded its frames cannot be told apart by
// name for a suppression. The window tests therefore run without the leak check (the rest
// of AddressSanitizer stays on); the same code paths without GL are leak-checked in the
// other suites. The sanitizer runtime reads this hook when present and ignores it otherwise.

extern "C" const char* __lsan_default_options() {
    return "detect_leaks=0";
}
