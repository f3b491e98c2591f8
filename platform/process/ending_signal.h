// A game ended by a signal says so: which signal and which process sent it,
// one line on standard error, then ends as the signal would have ended it
// (status 128 + the signal's number, as before).
#pragma once

// Main thread, at start: handlers for SIGTERM, SIGINT, SIGHUP and SIGQUIT.
void reportEndingSignals();

// The line the handler writes (without the newline), for the tests:
// "kestro-blast: ended by signal 15 (SIGTERM) from process 1234".
// Writes at most `size` - 1 characters and a terminating zero; returns the
// length. Safe inside a signal handler (no allocation, no locale).
int endingSignalLine(int signal, long senderPid, char* out, int size);
