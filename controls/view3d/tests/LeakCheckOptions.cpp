// The 3D control loads the renderer's library at run time; the leak checker
// of this toolchain can crash reading that library's dynamic thread-local
// storage at exit. These tests check leaks without scanning thread-local
// storage; what the loader, dlerror and libcrypto keep only there is not ours.
// The names need the C library's symbols (the setup script installs them); the
// loader's module name still matches where they are missing.
extern "C" const char* __lsan_default_options() { return "use_tls=0"; }
extern "C" const char* __lsan_default_suppressions() {
  return "leak:ld-linux-x86-64.so.2\n"
         "leak:add_to_global_resize\n"
         "leak:CRYPTO_zalloc\n"
         "leak:_dlerror_run\n"
         "leak:_dl_exception_create\n";
}
