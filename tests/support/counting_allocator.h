// Counts every allocation of a test program, so that a test can show that a
// path (firing, flying, recording a run) allocates nothing. The object that
// defines the count also replaces the global operator new and delete, so only
// the programs that read the count link the replacements.
// AddressSanitizer keeps its own allocator: the count is kept only in plain
// builds (KESTRO_COUNTS_ALLOCATIONS).
#pragma once

#include <atomic>

#ifndef __SANITIZE_ADDRESS__
#define KESTRO_COUNTS_ALLOCATIONS 1
#endif

extern std::atomic<long> allocations;
