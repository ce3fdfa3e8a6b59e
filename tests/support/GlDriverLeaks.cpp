// The GL and windowing drivers keep allocations for the life of the process, some in modules that
// are unloaded before the leak check runs; tests that open GL contexts leave leak checking off.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }
