// A library without a registration entry.
extern "C" int KitTestNothing() { return 1; }
