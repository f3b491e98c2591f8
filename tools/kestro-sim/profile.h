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
    void addDraw(double ms) { drawMs.push_back(ms); }
    double setUpMs = 0;
    double newGameMs = 0;
    void print() const;

  private:
    std::vector<double> updateMs;
    std::vector<double> drawMs;
    double worstMs = 0;
    int worstPhase = 0;
    int worstState = 0;
    long worstFrame = 0;
};

double nowMs();
// CPU time of the calling thread: an update runs on the main thread alone, so
// this leaves out the time the machine gives to other processes.
double threadCpuMs();
