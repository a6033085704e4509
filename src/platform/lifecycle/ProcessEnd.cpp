#include "platform/lifecycle/ProcessEnd.h"

#include <cstdio>
#include <thread>
#include <unistd.h>

void ProcessEnd::endWithin(std::chrono::milliseconds bound)
{
    // Detached: nothing joins it, and it outlives whatever the main thread is still waiting for.
    std::thread([bound] {
        std::this_thread::sleep_for(bound);
        endNow(0);
    }).detach();
}

void ProcessEnd::endNow(int status)
{
    std::fflush(nullptr);
    ::_exit(status);
}
