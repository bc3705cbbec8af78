// The command line of tessarel-cli, parsed without printing or exiting:
//
//   tessarel-cli INPUT [OPERATION...] [-o OUTPUT] [--format FORMAT] [--info] [--stats FILE.csv]
//
// Options may stand anywhere; operations keep their order. Values are checked as the window's
// dialogs check them. A bad line gives a message naming the bad word (the caller exits 2).
#pragma once

#include "PatternFile.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

enum class CliOpKind {
    Evolve, // a = steps (0..INT64_MAX); a settled grid skips whole cycles
    UntilSettled, // a = the most generations (0..INT64_MAX)
    Identify,
    TurnLeft,
    TurnRight,
    ReverseLR,
    ReverseUD,
    Move, // a = dx, b = dy (-32000..32000)
    Random, // a = percent (0..100)
    Topology, // a = Topology value
    Rule, // born / survive
    Resize, // a = width, b = height (16..32000)
    Clear,
    Center, // the live cells' box to the middle of the grid
};

struct CliOperation {
    CliOpKind kind = CliOpKind::Clear;
    std::int64_t a = 0;
    std::int32_t b = 0;
    std::uint8_t born[9] = {};
    std::uint8_t survive[9] = {};
    std::string word; // as written, for messages
};

struct CliOptions {
    bool help = false;

    std::string input; // a pattern file of any known format, "new", or with importPicture a text picture
    bool importPicture = false;
    std::int32_t importLR = 0;
    std::int32_t importTB = 0;

    std::vector<CliOperation> operations;

    bool hasOutput = false;
    std::string output; // "-" is standard output
    std::optional<PatternFormat> format; // --format; else the output's extension, else a document
    bool exportPicture = false;
    bool cutMargin = false;
    std::string life = "O";
    std::string space = ".";

    bool info = false;
    std::string statsFile; // --stats: generation, population, births, deaths of every evolve
};

struct CliParseResult {
    bool ok = false;
    CliOptions options;
    std::string error; // when !ok: one line naming the bad word
};

// args are the words after the program name.
CliParseResult ParseCliArguments(const std::vector<std::string>& args);

// The text of --help.
std::string CliUsage();
// The one-line hint shown after a usage error.
std::string CliUsageHint();
