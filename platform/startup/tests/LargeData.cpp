// A library with 2 MB of initialised writable data, as a large library's
// relocated data would be: its pages come from the file until written.
extern "C" {
__attribute__((visibility("default"))) unsigned char kv_large_data[2 << 20] = {1};
}
