// The program's time source: seconds from the host's monotonic clock.
#pragma once

class CHiResClock {
 public:
  // Current time in seconds from the clock's own origin (take differences).
  static long double Now();
};
