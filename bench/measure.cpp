// SPDX-License-Identifier: MIT
// Runs a command and reports its wall time in seconds, its peak resident memory in KiB and the
// processor time it used in user space and in the kernel, in seconds, as "SECONDS KIB USER
// SYSTEM", into FILE when given (else on stderr); the command's own output goes where the caller
// sent it. The exit status is the command's.
//
// usage: measure [-o FILE] COMMAND [ARGS...]
#include <chrono>
#include <cstdio>
#include <cstring>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char** argv) {
    int first = 1;
    const char* outPath = nullptr;
    if (argc > 2 && std::strcmp(argv[1], "-o") == 0) {
        outPath = argv[2];
        first = 3;
    }
    if (first >= argc) {
        std::fprintf(stderr, "usage: measure [-o FILE] COMMAND [ARGS...]\n");
        return 2;
    }
    auto t0 = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        execvp(argv[first], argv + first);
        std::perror(argv[first]);
        _exit(127);
    }
    int status = 0;
    rusage ru{};
    if (pid < 0 || wait4(pid, &status, 0, &ru) != pid) {
        std::perror("measure");
        return 1;
    }
    double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::FILE* out = outPath ? std::fopen(outPath, "w") : stderr;
    if (!out) {
        std::perror(outPath);
        return 1;
    }
    auto seconds = [](const timeval& tv) {
        return static_cast<double>(tv.tv_sec) + tv.tv_usec / 1e6;
    };
    std::fprintf(out, "%.4f %ld %.4f %.4f\n", secs, ru.ru_maxrss, seconds(ru.ru_utime),
                 seconds(ru.ru_stime));
    if (out != stderr) {
        std::fclose(out);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
