// A shared object that loads but has no desktop entry.
extern "C" __attribute__((visibility("default"))) int orvane_other_entry(void) { return 7; }
