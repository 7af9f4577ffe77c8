// A stand-in desktop object for the loader's tests: its entry answers a known code.
extern "C" __attribute__((visibility("default"))) int orvane_desktop_main(int) { return 42; }
