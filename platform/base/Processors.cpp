// SPDX-License-Identifier: MIT
// How many processors the program's threads may keep busy: not the machine's count, but what
// the process may run on (its affinity) and what its control group lets it use (cpu.max).
#include "platform/base/Processors.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <sched.h>

namespace {

// The quota of the control group at path (cgroup v2 "max" or "QUOTA PERIOD"), in processors,
// rounded up; 0 when there is none.
unsigned QuotaAt(const std::string& dir) {
    std::FILE* f = std::fopen((dir + "/cpu.max").c_str(), "r");
    if (!f) {
        return 0;
    }
    char quota[32] = {};
    long long period = 0;
    unsigned n = 0;
    if (std::fscanf(f, "%31s %lld", quota, &period) == 2 && std::strcmp(quota, "max") != 0 &&
        period > 0) {
        long long q = std::atoll(quota);
        if (q > 0) {
            n = static_cast<unsigned>(std::max<long long>(1, (q + period - 1) / period));
        }
    }
    std::fclose(f);
    return n;
}

// The smallest quota on the way from the process's control group up to the hierarchy's root.
unsigned CgroupQuota() {
    std::FILE* f = std::fopen("/proc/self/cgroup", "r");
    if (!f) {
        return 0;
    }
    char line[4096];
    std::string rel;
    while (std::fgets(line, sizeof line, f)) {
        // The unified hierarchy's line: "0::/path".
        if (std::strncmp(line, "0::", 3) == 0) {
            rel = line + 3;
            while (!rel.empty() && (rel.back() == '\n' || rel.back() == '/')) {
                rel.pop_back();
            }
        }
    }
    std::fclose(f);
    unsigned best = 0;
    for (;;) {
        if (unsigned q = QuotaAt("/sys/fs/cgroup" + rel)) {
            best = best == 0 ? q : std::min(best, q);
        }
        if (rel.empty()) {
            break;
        }
        rel.resize(rel.rfind('/') == std::string::npos ? 0 : rel.rfind('/'));
    }
    return best;
}

}  // namespace

unsigned UsableProcessors() {
    unsigned n = 0;
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        n = static_cast<unsigned>(CPU_COUNT(&set));
    }
    if (n == 0) {
        n = 1;
    }
    if (unsigned quota = CgroupQuota()) {
        n = std::min(n, quota);
    }
    return n;
}
