// What the scanner needs of the windows, filled by whoever runs it: the message bar's two
// setters and the message pump. Nothing filled: texts go nowhere and the pump says "go on".
#pragma once

struct ScanSeams {
    void (*pfnSetLeftText)(const char* text) = nullptr;
    void (*pfnSetMiddleText)(const char* text) = nullptr;
    /// False once the program is quitting.
    bool (*pfnPumpMessages)() = nullptr;
    /// A directory or entry that could not be read (wholly or in part); err is the errno or one
    /// of the walk's own reasons (fs::ReadFailureText words both). The scanner itself shows
    /// nothing: the directory counts as empty, the entry counts nothing.
    void (*pfnReadFailed)(const char* path, int err) = nullptr;
};

/// Replaces the seams of the whole program.
void InstallScanSeams(const ScanSeams& seams);

/// Handles the waiting window messages; false when the quit message was met.
bool PumpMessages();
void ScanSetLeftText(const char* text);
void ScanSetMiddleText(const char* text);
void ScanReadFailed(const char* path, int err);
