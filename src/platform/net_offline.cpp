// A build with no network (the verifier; the browser and Windows until they have
// their own): no board can be named, and nothing here ever runs a request.
#include <chrono>

#include "platform/net.h"

bool net_start(const char *) { return false; }
bool net_started() { return false; }
int net_request(const char *, const char *, const char *, const char *, const unsigned char *, long, const char *, int)
{
    return -1;
}
void net_poll() {}
void net_wait(int) {}
NetState net_state(int, int *, const char **, long *) { return NetState::free; }
const char *net_failure(int) { return "no network in this build"; }
void net_release(int) {}
long long net_now_ms()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}
