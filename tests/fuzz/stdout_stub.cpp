// The record fuzzer links the Linux platform's answers for where the record is;
// their --verify, which asks after stdout, never runs here.
#include "platform/sys.h"

bool stdout_was_closed() { return false; }
