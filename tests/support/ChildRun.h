// SPDX-License-Identifier: MIT
// Running part of a test in a forked child that may change what it is (its open-file limit,
// its memory cap, a private mount namespace, another user) and tells its findings through a
// pipe.
#pragma once

#include <functional>
#include <string>

/// The exit code of a child that could not set up what it needs: the test is skipped.
constexpr int kSkipChild = 77;

/// What a child process told: its exit code (128 + the signal when it was killed) and what it
/// wrote.
struct ChildResult {
    int nExit = -1;
    std::string strOut;
};

/// Runs body in a forked child; what it returns is written to the parent and the child exits
/// with 0. The parent waits for the child's end.
ChildResult RunInChild(const std::function<std::string()>& body);

/// In a child of RunInChild: tells why and ends it with kSkipChild.
[[noreturn]] void SkipChild(const std::string& why);

/// Enters a private mount namespace (inside a user namespace of its own when not root), so
/// that mounts made now are seen by this process only. False when that is not permitted.
bool EnterPrivateMounts();

/// Sets the soft limit of open files; false when it cannot be.
bool LimitOpenFiles(unsigned n);
