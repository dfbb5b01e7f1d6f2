// High-resolution clock over the host's monotonic clock.
#include "platform/HiResClock.h"

#include "host/Clock.h"

long double CHiResClock::Now() { return host::MonotonicSeconds(); }
