// Runs a parsed command line: reads the input into a fresh default grid, applies the operations,
// writes the output and the --info lines. Failures are printed to err as one line and turned into
// the exit code: 0 done, 1 input/output failure, "No Data" or lack of memory (nothing written).
#pragma once

#include "CliOptions.h"

#include <iosfwd>

class CCellGrid;

struct CliStreams {
    std::ostream* out; // --info and "-o -"
    std::ostream* err; // messages and progress
    bool progress = false; // show progress of long runs on err
    std::istream* in = nullptr; // INPUT "-"
};

int RunCli(const CliOptions& options, const CliStreams& streams);

// Applies one operation to the grid as RunCli does. With a progress stream, an evolve long enough
// to take a while shows there how far it got.
void ApplyCliOperation(CCellGrid& grid, const CliOperation& op, std::ostream* progress = nullptr);

// Parses and runs argv; what main() does.
int CliMain(int argc, char** argv);
