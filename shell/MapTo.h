// SPDX-License-Identifier: MIT
// tarnwick --map-to: the map of one report written as a PNG file, with no window and no
// display: the same layout and picture a map window shows.
#pragma once

struct ProgramRequest;

/// Writes the map of request's one path (a directory is scanned, any other file read as a
/// saved scan) to request.mapTo, request.nMapWidth x request.nMapHeight pixels, through the
/// program's safe output (made whole beside its name, then put in place). Read failures are
/// told on standard error and the map is still made. Returns 0, or 2 with the reason on
/// standard error.
int RunMapTo(const ProgramRequest& request);
