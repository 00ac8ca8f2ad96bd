// The registration entry the setup kit calls. The library's class registers
// itself when the library loads.
extern "C" long DllRegisterServer() { return 0; }
