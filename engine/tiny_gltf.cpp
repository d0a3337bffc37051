// The glTF library's code, built once here with our compiler flags (and so with the
// sanitizers and the fuzzer's coverage) rather than taken from its shared library. Our
// models carry no images, so the library's image code stays out (engine/CMakeLists.txt
// says so to every file that includes the header).
#define TINYGLTF_IMPLEMENTATION
#include <tiny_gltf.h>
