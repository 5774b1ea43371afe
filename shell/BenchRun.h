// The benchmark's run of the program (TARNWICK_BENCH_TREE=FOLDER): drive C: is that folder and
// no other drive exists; once started, the program double-clicks C: in the Drives window, times
// the report job to "Finished.", counts the paints meanwhile, prints what it measured on
// stdout and closes. TARNWICK_BENCH_LINES=N instead fills a report window with N lines and
// times adding them, scrolling through them and repainting them. Nothing of it happens without
// one of the variables.
#pragma once

/// Installs the bench drive table when the tree variable names a folder; true for a bench run.
/// Called first thing at start-up, before the Drives window lists the drives.
bool PrepareBenchRun();
/// Queues the double-click on C: (or the lines) and the measuring; called at the end of
/// start-up.
void StartBenchRun();
