// Fuzzes the command-line parser of tessarel-cli: the input, split at white space, is the list of
// words after the program name. The parser never crashes; a refusal names a word; an accepted
// line carries only values inside the ranges the window's dialogs allow; applying its operations
// to a small grid keeps the grid's invariants and a document that reads back the same; and a
// small run from the new grid to standard output, through the tool's own runner, writes what the
// engine makes of the same operations.
#include "CCellGrid.h"
#include "CliOptions.h"
#include "CliRunner.h"
#include "FuzzChecks.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> SplitWords(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::string> words;
    std::string word;
    for (std::size_t i = 0; i < size; ++i) {
        const char c = static_cast<char>(data[i]);
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\0') {
            if (!word.empty())
                words.push_back(std::move(word));
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty())
        words.push_back(std::move(word));
    return words;
}

bool IsFlags(const std::uint8_t (&flags)[9])
{
    return std::all_of(std::begin(flags), std::end(flags), [](std::uint8_t f) { return f <= 1; });
}

void CheckOperation(const CliOperation& op)
{
    using fuzz::Require;
    switch (op.kind) {
    case CliOpKind::Evolve:
    case CliOpKind::UntilSettled:
        Require(op.a >= 0, "evolve steps >= 0");
        break;
    case CliOpKind::Move:
        Require(op.a >= -32000 && op.a <= 32000 && op.b >= -32000 && op.b <= 32000,
            "move offsets within -32000..32000");
        break;
    case CliOpKind::Random:
        Require(op.a >= 0 && op.a <= 100, "random percent within 0..100");
        break;
    case CliOpKind::Topology:
        Require(op.a >= 0 && op.a < kTopologyCount, "topology within 0..7");
        break;
    case CliOpKind::Rule:
        Require(IsFlags(op.born) && IsFlags(op.survive), "rule flags are 0 or 1");
        break;
    case CliOpKind::Resize:
        Require(op.a >= 16 && op.a <= 32000 && op.b >= 16 && op.b <= 32000, "resize within 16..32000");
        break;
    case CliOpKind::TurnLeft:
    case CliOpKind::TurnRight:
    case CliOpKind::ReverseLR:
    case CliOpKind::ReverseUD:
    case CliOpKind::Clear:
    case CliOpKind::Center:
    case CliOpKind::Identify:
        break;
    }
}

// The operation on a grid kept small: a resize past 256 x 256 and more than 8 generations at a
// time are cut down, which changes no code path of the engine.
CliOperation Small(const CliOperation& op)
{
    CliOperation small = op;
    if (op.kind == CliOpKind::Evolve || op.kind == CliOpKind::UntilSettled)
        small.a = std::min<std::int64_t>(op.a, 8);
    if (op.kind == CliOpKind::Resize) {
        small.a = std::min<std::int64_t>(op.a, 256);
        small.b = std::min(op.b, 256);
    }
    return small;
}

// What the runner does with each operation, on a grid kept small.
void Apply(const CliOperation& op, CCellGrid& grid) { ApplyCliOperation(grid, Small(op)); }

// A line that starts from the new grid and writes the document to standard output, with
// operations small enough to run in a moment, is run by the tool's own runner, and what it
// writes must be the grid that the same operations give on the engine.
bool RunsInMemory(const CliOptions& options)
{
    if (options.help || options.input != "new" || options.importPicture || !options.hasOutput
        || options.output != "-" || options.exportPicture || options.info || !options.statsFile.empty())
        return false;
    return std::all_of(options.operations.begin(), options.operations.end(), [](const CliOperation& op) {
        const CliOperation small = Small(op);
        // identify writes its lines where the document goes.
        return small.a == op.a && small.b == op.b && op.kind != CliOpKind::Identify;
    });
}

void CheckRunner(const CliOptions& options)
{
    std::ostringstream out;
    std::ostringstream err;
    std::srand(1); // the state the generator starts in, for the runner and for the engine alike
    const int status = RunCli(options, CliStreams { &out, &err });
    fuzz::Require(status == 0, "a small run from the new grid to standard output succeeds");
    CCellGrid written;
    fuzz::ReadDocument(out.str(), written);

    CCellGrid expected;
    std::srand(1);
    for (const CliOperation& op : options.operations)
        Apply(op, expected);
    fuzz::CheckSameGrid(
        expected, written, "the runner's result is what the engine makes of the same operations");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const CliParseResult result = ParseCliArguments(SplitWords(data, size));
    if (!result.ok) {
        fuzz::Require(!result.error.empty(), "a refused command line says why");
        return 0;
    }
    const CliOptions& options = result.options;
    fuzz::Require(options.help || !options.input.empty(), "an accepted command line has an input");
    fuzz::Require(!options.hasOutput || !options.output.empty(), "an output option names a file");
    fuzz::Require(options.importLR >= -32000 && options.importLR <= 32000 && options.importTB >= -32000
            && options.importTB <= 32000,
        "import margins within -32000..32000");
    fuzz::Require(options.life.size() <= 2 && (!options.importPicture || !options.life.empty()),
        "the life string has up to 2 characters, 1 or 2 for --import");
    fuzz::Require(options.space.size() <= 2, "the space string has at most 2 characters");
    if (options.operations.size() > 64)
        return 0;
    if (RunsInMemory(options))
        CheckRunner(options);

    CCellGrid grid;
    grid.SetCell(1, 0, Newborn);
    grid.SetCell(2, 1, Newborn);
    grid.SetCell(0, 2, Newborn);
    grid.SetCell(1, 2, Newborn);
    grid.SetCell(2, 2, Newborn);
    for (const CliOperation& op : options.operations) {
        CheckOperation(op);
        Apply(op, grid);
        fuzz::CheckInvariants(grid);
    }
    CCellGrid back;
    fuzz::ReadDocument(fuzz::WriteDocument(grid), back);
    fuzz::CheckSameGrid(grid, back, "the result written as a document reads back the same");
    return 0;
}
