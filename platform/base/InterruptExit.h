// SPDX-License-Identifier: MIT
// Ending a program at once on an interrupt, whatever its threads are doing: a thread stuck in
// the kernel (a hung mount) is left behind, and the named temporary files of outputs being made
// are removed first. POSIX only, no Qt.
#pragma once

#include <string>

/// From now on SIGINT, SIGTERM and SIGHUP end the process at once from the handler itself:
/// the registered temporaries are removed, message is written to standard error, and the exit
/// status is 128 + the signal (130 for Ctrl-C). Unnamed temporaries go with the process.
void ExitAtOnceOnInterrupt(const char* message);

/// True once ExitAtOnceOnInterrupt has been called.
bool ExitsAtOnceOnInterrupt();

/// Registers name (under 32 bytes) in the folder nDirFd as a file to remove on an interrupt.
/// Returns its slot for ForgetTemporary, or -1 when there is no room (at most 8 at once).
int RegisterTemporary(int nDirFd, const std::string& name);

/// The file of the slot is no longer to be removed (renamed into place, or removed); -1 is
/// ignored.
void ForgetTemporary(int nSlot);
