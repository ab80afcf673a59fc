// Included before everything in GoogleTest and the unit tests of the Windows build.
// mingw-w64's win32 thread model has no std::mutex, which GoogleTest's Notification
// is built on. That class only lets GoogleTest's own threads wait for a start
// signal; our tests never start a thread, so it is given here as a no-op.
#pragma once
#ifdef __cplusplus
#define GTEST_HAS_NOTIFICATION_ 1
namespace testing {
namespace internal {
class Notification {
public:
    void Notify() {}
    void WaitForNotification() {}
};
}  // namespace internal
}  // namespace testing
#endif
