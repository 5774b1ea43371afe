// Runs a command and reports its wall time in seconds and its peak resident memory in KiB as
// "SECONDS KIB", into FILE when given (else on stderr); the command's own output goes where the
// caller sent it. The exit status is the command's.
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
    std::fprintf(out, "%.4f %ld\n", secs, ru.ru_maxrss);
    if (out != stderr) {
        std::fclose(out);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
