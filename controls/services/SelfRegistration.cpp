// The registration entry the setup kit calls. The library's classes register
// themselves when the library loads.
extern "C" long DllRegisterServer() { return 0; }
