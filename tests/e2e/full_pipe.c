/* Runs a command with its standard output and error on one pipe shrunk to a
 * single page (4096 bytes) that nobody reads while it runs, as a launcher
 * that captures a program's output and never drains it.
 *   full_pipe <prefill bytes> <dump file> command [argument...]
 * The pipe starts with that many bytes of '#' lines already in it (the
 * launcher's own earlier output), so the command fills it within a few
 * lines. Once the command has ended, the pipe's contents go to the dump file
 * and full_pipe exits with the command's status (128 + signal if killed). */
#define _GNU_SOURCE
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc < 4) return fprintf(stderr, "usage: full_pipe <prefill> <dump> command...\n"), 2;
    const long prefill = strtol(argv[1], NULL, 10);
    int ends[2];
    if (pipe(ends) != 0) return perror("pipe"), 2;
    if (fcntl(ends[1], F_SETPIPE_SZ, 4096) != 4096) return perror("F_SETPIPE_SZ"), 2;
    if (prefill < 0 || prefill > 4096) return fprintf(stderr, "prefill out of range\n"), 2;
    char line[64];
    memset(line, '#', sizeof line);
    line[sizeof line - 1] = '\n';
    for (long left = prefill; left > 0;) {
        const long n = left < (long)sizeof line ? left : (long)sizeof line;
        if (n < (long)sizeof line) line[n - 1] = '\n';
        if (write(ends[1], line, (size_t)n) != n) return perror("prefill"), 2;
        left -= n;
    }
    const pid_t child = fork();
    if (child < 0) return perror("fork"), 2;
    if (child == 0) {
        close(ends[0]);
        dup2(ends[1], 1);
        dup2(ends[1], 2);
        close(ends[1]);
        execvp(argv[3], argv + 3);
        _exit(127);
    }
    close(ends[1]);
    int status = 0;
    if (waitpid(child, &status, 0) != child) return perror("waitpid"), 2;
    FILE* dump = fopen(argv[2], "wb");
    if (!dump) return perror(argv[2]), 2;
    char buffer[4096];
    ssize_t n;
    /* Every writer has ended with the command: read up to the end. */
    while ((n = read(ends[0], buffer, sizeof buffer)) > 0)
        fwrite(buffer, 1, (size_t)n, dump);
    fclose(dump);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
