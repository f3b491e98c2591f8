/*
 * Sets LP_NUM_THREADS unless the environment already has it, and removes it again only if weSetIt
 * records that the value came from here.
 */
#include "platform/software_rasteriser.h"

#include <cstdlib>
#include <string>

namespace {
bool weSetIt = false;
const char* const kVariable = "LP_NUM_THREADS";
} // namespace

void chooseSoftwareRasteriserThreads() {
    if (std::getenv(kVariable) != nullptr) return;
    weSetIt = setenv(kVariable, std::to_string(kSoftwareRasteriserThreads).c_str(), 0) == 0;
}

void restoreSoftwareRasteriserEnvironment() {
    if (weSetIt) unsetenv(kVariable);
    weSetIt = false;
}
