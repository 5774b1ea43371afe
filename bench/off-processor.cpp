// SPDX-License-Identifier: MIT
// Runs a command and shows where its threads spent their time: for each thread, the share of
// its life on a processor, waiting for one, and asleep; then, slice by slice, how busy the
// threads of each name were. A walk whose read-ahead stops shows as its workers asleep while
// the scanner's thread runs alone. Read from /proc/PID/task/*/schedstat, sampled.
//
// usage: off-processor [-s SLICE_MS] COMMAND [ARGS...]     (SLICE_MS default 500)
// Its report goes to stderr; the command's own output goes where the caller sent it.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <dirent.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

struct Sample {
    double t;        // seconds since the start
    double run;      // seconds on a processor so far
    double waitRun;  // seconds runnable but waiting for a processor so far
};

struct Thread {
    std::string name;
    std::vector<Sample> samples;
};

bool ReadLine(const std::string& path, std::string* out) {
    FILE* f = std::fopen(path.c_str(), "r");
    if (!f) {
        return false;
    }
    char buf[512];
    const bool ok = std::fgets(buf, sizeof buf, f) != nullptr;
    std::fclose(f);
    if (ok) {
        *out = buf;
        while (!out->empty() && out->back() == '\n') {
            out->pop_back();
        }
    }
    return ok;
}

void SampleAll(pid_t pid, double t, std::map<int, Thread>& threads) {
    const std::string dir = "/proc/" + std::to_string(pid) + "/task";
    DIR* d = opendir(dir.c_str());
    if (!d) {
        return;
    }
    while (const dirent* e = readdir(d)) {
        if (e->d_name[0] == '.') {
            continue;
        }
        const int tid = std::atoi(e->d_name);
        std::string line;
        if (!ReadLine(dir + "/" + e->d_name + "/schedstat", &line)) {
            continue;
        }
        unsigned long long runNs = 0, waitNs = 0;
        if (std::sscanf(line.c_str(), "%llu %llu", &runNs, &waitNs) != 2) {
            continue;
        }
        Thread& th = threads[tid];
        // Again every time: the first thread takes the command's name only once it runs it.
        ReadLine(dir + "/" + e->d_name + "/comm", &th.name);
        th.samples.push_back({t, runNs / 1e9, waitNs / 1e9});
    }
    closedir(d);
}

}  // namespace

int main(int argc, char** argv) {
    int first = 1;
    double slice = 0.5;
    if (argc > 2 && std::strcmp(argv[1], "-s") == 0) {
        slice = std::atof(argv[2]) / 1000;
        first = 3;
    }
    if (first >= argc || slice <= 0) {
        std::fprintf(stderr, "usage: off-processor [-s SLICE_MS] COMMAND [ARGS...]\n");
        return 2;
    }
    const Clock::time_point start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        execvp(argv[first], argv + first);
        std::perror(argv[first]);
        _exit(127);
    }
    std::map<int, Thread> threads;
    int status = 0;
    double end = 0;
    for (;;) {
        const double t = std::chrono::duration<double>(Clock::now() - start).count();
        // A thread that ended between two samples loses its last few milliseconds only.
        SampleAll(pid, t, threads);
        if (waitpid(pid, &status, WNOHANG) == pid) {
            end = t;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Per name: the threads' lives, from each one's first sample to its last, and how they
    // were spent, added up.
    struct Spent {
        double life = 0, run = 0, wait = 0;
    };
    std::map<std::string, std::vector<const Thread*>> byName;
    std::map<std::string, Spent> spent;
    for (const auto& [tid, th] : threads) {
        if (th.samples.size() < 2) {
            continue;
        }
        byName[th.name].push_back(&th);
        Spent& s = spent[th.name];
        s.life += th.samples.back().t - th.samples.front().t;
        s.run += th.samples.back().run - th.samples.front().run;
        s.wait += th.samples.back().waitRun - th.samples.front().waitRun;
    }
    std::fprintf(stderr,
                 "off-processor: %.3f s; threads by name: how many, their lives added up, and "
                 "the share on a processor, waiting for one, asleep\n",
                 end);
    for (const auto& [name, s] : spent) {
        if (s.life <= 0) {
            continue;
        }
        std::fprintf(stderr, "  %-16s x%-3zu %8.3f s %5.1f %% %5.1f %% %5.1f %%\n", name.c_str(),
                     byName[name].size(), s.life, 100 * s.run / s.life, 100 * s.wait / s.life,
                     100 * std::max(0.0, s.life - s.run - s.wait) / s.life);
    }
    // Per slice: the processor time of each name's threads over the slice, in threads' worth.
    const auto nSlices = static_cast<std::size_t>(end / slice) + 1;
    std::fprintf(stderr, "off-processor: busy threads per %.0f ms slice, by name:\n", slice * 1000);
    for (const auto& [name, list] : byName) {
        std::string row;
        for (std::size_t s = 0; s < nSlices; ++s) {
            const double t0 = s * slice;
            const double t1 = t0 + slice;
            double busy = 0;
            for (const Thread* th : list) {
                // The processor time between the samples nearest the slice's two ends.
                auto at = [&](double t) {
                    double run = th->samples.front().run;
                    for (const Sample& sm : th->samples) {
                        if (sm.t > t) {
                            break;
                        }
                        run = sm.run;
                    }
                    return run;
                };
                busy += at(t1) - at(t0);
            }
            char cell[16];
            std::snprintf(cell, sizeof cell, " %5.1f", busy / slice);
            row += cell;
        }
        std::fprintf(stderr, "  %-16s x%-3zu%s\n", name.c_str(), list.size(), row.c_str());
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
