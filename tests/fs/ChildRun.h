// SPDX-License-Identifier: MIT
// Running part of a test in a forked child that may change what it is (its open-file limit, a
// private mount namespace, another user) and tells its findings through a pipe.
#pragma once

#include <functional>
#include <string>

/// The exit code of a child that could not set up what it needs: the test is skipped.
constexpr int kSkipChild = 77;

struct ChildResult {
    int nExit = -1;  // the child's exit code, 128 + signal when it was killed
    std::string strOut;
};

/// Runs body in a forked child; what it returns is written to the parent, and *code (0 unless
/// the body sets it) becomes the child's exit code.
ChildResult RunInChild(const std::function<std::string(int* code)>& body);

/// Enters a private mount namespace (inside a user namespace of its own when not root), so
/// that mounts made now are seen by this process only. False when that is not permitted.
bool EnterPrivateMounts();

/// Sets the soft limit of open files; false when it cannot be.
bool LimitOpenFiles(unsigned n);
