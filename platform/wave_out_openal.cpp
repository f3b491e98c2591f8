// Wave output on OpenAL Soft.
#include "platform/wave_out.h"

WaveBackend* openalWaveBackend() {
    return nullptr;
}
