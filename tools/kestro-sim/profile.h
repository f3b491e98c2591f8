// Time and memory figures of a headless run, for the performance table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Bytes the program holds through operator new now and at its peak.
size_t heapInUse();
size_t heapPeak();
// False where a sanitizer or valgrind owns new and delete: heapInUse then
// reads 0.
bool heapCounted();
// Peak resident memory of the whole process, in kB (VmHWM).
long peakResidentKb();
// Resident memory of the whole process now, in kB (VmRSS).
long residentKb();

class RunProfile {
  public:
    void addUpdate(double ms, int phase, int state);
    // One frame's drawing: wall time and the main thread's CPU time, which
    // with LP_NUM_THREADS=0 (the rasteriser on the calling thread) is the
    // frame's whole drawing cost, whatever else the machine runs.
    void addDraw(double wallMs, double cpuMs);
    double setUpMs = 0;
    double newGameMs = 0;
    void print() const;

  private:
    std::vector<double> updateMs;
    std::vector<double> drawMs;
    std::vector<double> drawCpuMs;
    double worstMs = 0;
    int worstPhase = 0;
    int worstState = 0;
    long worstFrame = 0;
    double worstDrawMs = 0;
    long worstDrawFrame = 0;
    double worstDrawCpuMs = 0;
    long worstDrawCpuFrame = 0;
};

double nowMs();
// CPU time of the calling thread: an update runs on the main thread alone, so
// this leaves out the time the machine gives to other processes.
double threadCpuMs();
