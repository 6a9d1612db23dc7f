/*
 * Raises and reads this process's soft limit on open descriptors through getrlimit and setrlimit.
 */
#include "platform/open_file_limit.h"

#include <algorithm>
#include <sys/resource.h>

namespace tolvera {

void raiseOpenFileLimit() {
    constexpr rlim_t kEnough = 65536;
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < kEnough) {
        limit.rlim_cur = std::min(limit.rlim_max, kEnough);
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

long openFileLimit() {
    constexpr long kUnlimited = 1L << 20;
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return 1024;
    // An infinite or huge soft limit reads as 1048576 (1 << 20), so callers always get a finite
    // long; a failed getrlimit reads as 1024.
    if (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur > static_cast<rlim_t>(kUnlimited))
        return kUnlimited;
    return static_cast<long>(limit.rlim_cur);
}

} // namespace tolvera
