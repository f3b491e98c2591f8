#include "platform/process/ending_signal.h"

#include <csignal>
#include <initializer_list>
#include <unistd.h>

namespace {

const char* signalName(int signal) {
    switch (signal) {
    case SIGTERM:
        return "SIGTERM";
    case SIGINT:
        return "SIGINT";
    case SIGHUP:
        return "SIGHUP";
    case SIGQUIT:
        return "SIGQUIT";
    default:
        return "?";
    }
}

// Appends text at out[at], keeping room for the terminating zero.
int append(char* out, int size, int at, const char* text) {
    while (*text && at < size - 1)
        out[at++] = *text++;
    return at;
}

int appendNumber(char* out, int size, int at, long value) {
    char digits[24];
    int n = 0;
    unsigned long rest = value < 0 ? 0ul - static_cast<unsigned long>(value) : value;
    do {
        digits[n++] = static_cast<char>('0' + rest % 10);
        rest /= 10;
    } while (rest && n < 24);
    if (value < 0 && at < size - 1) out[at++] = '-';
    while (n && at < size - 1)
        out[at++] = digits[--n];
    return at;
}

void onEndingSignal(int signal, siginfo_t* info, void*) {
    char line[128];
    const long sender = info && info->si_code <= 0 ? static_cast<long>(info->si_pid) : -1;
    int length = endingSignalLine(signal, sender, line, sizeof line - 1);
    line[length++] = '\n';
    ssize_t written = write(STDERR_FILENO, line, length);
    (void)written; // nothing more can be done about a closed standard error here
    // End as the signal itself ends a process, so the parent sees the same
    // status as before.
    std::signal(signal, SIG_DFL);
    raise(signal);
}

} // namespace

int endingSignalLine(int signal, long senderPid, char* out, int size) {
    if (size <= 0) return 0;
    int at = append(out, size, 0, "kestro-blast: ended by signal ");
    at = appendNumber(out, size, at, signal);
    at = append(out, size, at, " (");
    at = append(out, size, at, signalName(signal));
    at = append(out, size, at, ")");
    // si_pid is the sender's only for signals sent by a process (kill,
    // sigqueue, tgkill: si_code <= 0); the kernel's own (a terminal's ^C
    // goes through the terminal driver) name none.
    if (senderPid > 0) {
        at = append(out, size, at, " from process ");
        at = appendNumber(out, size, at, senderPid);
    } else {
        at = append(out, size, at, " from the kernel or a terminal");
    }
    out[at] = '\0';
    return at;
}

void reportEndingSignals() {
    struct sigaction action {};
    action.sa_sigaction = onEndingSignal;
    action.sa_flags = SA_SIGINFO | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGTERM, SIGINT, SIGHUP, SIGQUIT})
        sigaction(signal, &action, nullptr);
}
