/*
 * Turns window size and core count into a worker count and hands it to the driver through the
 * environment. The flag weSetIt ties setting to restoring, so that a value from outside is neither
 * replaced nor removed.
 */
#include "platform/gl/software_rasteriser.h"

#include <sched.h>

#include <cstdlib>
#include <string>

namespace {

bool weSetIt = false;
const char* const kVariable = "LP_NUM_THREADS";
constexpr long long kSmallWindowPixels = 2LL * 640 * 480;

// The cores this process may run on (taskset and cgroups included), at least 1.
int usableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
    const int count = CPU_COUNT(&set);
    return count > 0 ? count : 1;
}

} // namespace

int softwareRasteriserThreadsFor(int windowWidth, int windowHeight, int cores) {
    // Widened before multiplying, so the product cannot overflow an int. 1280 x 960 gives 1228800,
    // above the limit of 614400.
    const long long pixels = static_cast<long long>(windowWidth) * windowHeight;
    if (pixels <= kSmallWindowPixels) return 0;
    return cores < 3 ? 2 : 3;
}

void setSoftwareRasteriserThreads(int threads) {
    // A repeated call stops here with weSetIt still true, so the variable is still removed later.
    if (std::getenv(kVariable) != nullptr) return;
    weSetIt = setenv(kVariable, std::to_string(threads).c_str(), 0) == 0;
}

void chooseSoftwareRasteriserThreads(int windowWidth, int windowHeight) {
    if (std::getenv(kVariable) != nullptr) return;
    setSoftwareRasteriserThreads(
        softwareRasteriserThreadsFor(windowWidth, windowHeight, usableCores()));
}

void restoreSoftwareRasteriserEnvironment() {
    if (weSetIt) unsetenv(kVariable);
    weSetIt = false;
}
