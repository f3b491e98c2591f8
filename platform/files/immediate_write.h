// Writing a line of output without ever waiting for its reader: the frame
// loop's report line and the user messages go through here, so that a full
// pipe or a stopped terminal on standard output or error never holds up the
// game.
#pragma once

#include <cstddef>

// Writes the bytes to the descriptor if they can go at once, else writes
// nothing (or, on a terminal with room for part of them, that part) and
// returns false: the caller drops the line and does not retry it. How, by
// what the descriptor leads to:
//  - regular file, block device: a plain write (it never waits for a reader);
//  - socket: send with MSG_DONTWAIT, for this call only;
//  - pipe, FIFO, terminal: write through a second descriptor of our own onto
//    the same pipe or terminal, opened through /proc/self/fd with O_NONBLOCK.
//    O_NONBLOCK belongs to the open file description, which a launcher's
//    pipe or the shell's terminal share with other processes; setting it on
//    descriptor 1 itself would turn their blocking writes into failures too.
//    The descriptor is kept for the next call while the target stays the
//    same file;
//  - where that open fails (no /proc, a FIFO without reader): a write only
//    when poll() with zero timeout reports room and the line is at most
//    PIPE_BUF bytes, which a pipe takes whole or not at all. A second writer
//    filling the same pipe between the poll and the write could still make
//    that write wait: the one case left.
// SIGPIPE is the caller's business (the game ignores it; a socket never
// raises it here).
bool writeImmediately(int fd, const char* bytes, size_t length);
