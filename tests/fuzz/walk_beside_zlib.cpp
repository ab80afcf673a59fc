// The browser's inflate walk under a name of its own, so one fuzzer can hold it
// beside the desktop's zlib count and compare the two.
#define deflate_size_fault walk_deflate_size_fault
#include "platform/inflate_walk.cpp"
