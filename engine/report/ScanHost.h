// SPDX-License-Identifier: MIT
// What a scan needs of whoever runs it: somewhere to show its progress, the message pump, and
// someone to tell what could not be read. The caller passes its host to the scan, so each scan
// has its own and nothing of it is program-wide.
#pragma once

/// Every call comes on the scan's thread, while the scan runs. Each member's default does
/// nothing (the pump says "go on"), so a host overrides only what it wants.
class CScanHost {
public:
    virtual ~CScanHost() = default;

    /// The path of the directory being entered.
    virtual void SetLeftText(const char* /*text*/) {}
    /// "File Count : N" with the files counted so far, as each directory is entered.
    virtual void SetMiddleText(const char* /*text*/) {}
    /// Handles the waiting window messages, before each directory entry; false stops the scan
    /// (the program is quitting, or the user asked for it).
    virtual bool PumpMessages() { return true; }
    /// A directory or entry that could not be read (wholly or in part); err is the errno or one
    /// of the walk's own reasons (fs::ReadFailureText words both). The scanner itself shows
    /// nothing: the directory counts as empty, the entry counts nothing.
    virtual void ReadFailed(const char* /*path*/, int /*err*/) {}
};
