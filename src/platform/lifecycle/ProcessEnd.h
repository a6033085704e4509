#pragma once

#include <chrono>

// How a launch ends once its event loop has. A worker may be blocked in a system call on a drive or share
// that stopped answering, and such a call cannot be waited for; a library may still be tearing down a
// thread of its own. So the process ends without the libraries' teardown at exit, and at the latest when
// the quit's bound has passed: what that cuts short is what a kill cuts short, which the next start
// already finishes.
class ProcessEnd
{
public:
    // A few seconds: enough for work told to stop to stop, short enough that a quit ends promptly.
    static constexpr std::chrono::milliseconds quitBound {std::chrono::seconds(3)};

    // From now on the process ends within `bound`, whatever its other threads are doing.
    static void endWithin(std::chrono::milliseconds bound);
    // Ends the process with `status` at once, after writing out what standard output and error hold.
    [[noreturn]] static void endNow(int status);
};
