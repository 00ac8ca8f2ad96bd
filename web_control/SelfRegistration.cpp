// The entry the setup kit calls when the installer registers the library;
// TControl registered itself when the library was loaded.
extern "C" long DllRegisterServer() { return 0; }
