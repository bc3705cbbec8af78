// Runs a parsed command line: reads the input into a fresh default grid, applies the operations,
// writes the output and the --info lines. Failures are printed to err as one line and turned into
// the exit code: 0 done, 1 input/output failure, "No Data" or lack of memory (nothing written).
#pragma once

#include "CSettlementDetector.h"
#include "CliOptions.h"

#include <iosfwd>
#include <string>

class CCellGrid;

struct CliStreams {
    std::ostream* out; // --info and "-o -"
    std::ostream* err; // messages and progress
    bool progress = false; // show progress of long runs on err
    std::istream* in = nullptr; // INPUT "-"
};

int RunCli(const CliOptions& options, const CliStreams& streams);

// What the operations of one run leave for its end: the statistics stream of --stats, the texts
// of identify and the outcome of the last until-settled.
struct CliRunRecord {
    std::ostream* stats = nullptr; // rows "generation,population,births,deaths"
    std::string identified; // IdentifyText of each identify, in order
    bool watched = false; // an until-settled ran
    Settlement settlement; // of the last until-settled
};

// Applies one operation to the grid as RunCli does. With a progress stream, an evolve long enough
// to take a while shows there how far it got.
void ApplyCliOperation(CCellGrid& grid, const CliOperation& op, std::ostream* progress = nullptr,
    CliRunRecord* record = nullptr);
// The --info line(s) of a settlement: "settled: still from 12", "settled: period 2 from 40",
// "settled: empty from 9" or "settled: no", and "displacement: DX DY" for a moving cycle.
std::string SettledText(const Settlement& settlement);

// Parses and runs argv; what main() does.
int CliMain(int argc, char** argv);
