// Outputs that a blocking write would wait on for ever: a one-page pipe
// nobody reads, filled; a terminal whose output is stopped (Ctrl-S); a
// stream socket whose peer reads nothing, filled. `fd` is the end a program
// writes to, blocking as a launcher or a shell hands it over.
#pragma once

#include <string>

struct BlockedOutput {
    enum Kind { Pipe, Terminal, Socket };
    explicit BlockedOutput(Kind kind);
    ~BlockedOutput();

    // Discards what is waiting and lets the terminal go on: room again.
    void drain();
    // The next line that reaches the reading end, waiting up to 5 s a byte.
    std::string readLine();
    // Whether fd's open file description has O_NONBLOCK set.
    bool nonBlocking() const;

    Kind kind;
    int fd = -1;   // where the program writes
    int peer = -1; // the reading end: pipe, terminal master or socket
    bool ready = false;

    BlockedOutput(const BlockedOutput&) = delete;
    BlockedOutput& operator=(const BlockedOutput&) = delete;
};

const char* kindName(BlockedOutput::Kind kind);
