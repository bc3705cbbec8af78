/*
 * Turns parsed options into one run over a single grid and maps the outcome to an exit code.
 * CliMain parses the words and builds the streams, RunCli answers help, and Run takes the grid
 * through ReadInput, ApplyCliOperation for each operation in order, and WriteOutput. A
 * CliRunRecord travels along with the operations and carries the statistics stream in and the
 * identify texts and settlement back out. Errors below Run travel as exceptions and become one
 * line on the error stream there, so helpers neither print them nor return codes.
 */
#include "CliRunner.h"

#include "CByteStream.h"
#include "CCellGrid.h"
#include "CEvolvePoller.h"
#include "CFileException.h"
#include "CGridMemoryError.h"
#include "CIStreamByteStream.h"
#include "COStreamByteStream.h"
#include "CSaveFile.h"
#include "CenterLiveCells.h"
#include "DocumentFile.h"
#include "EvolveSettled.h"
#include "GridCells.h"
#include "GridFile.h"
#include "Identify.h"
#include "PatternIO.h"
#include "TextPicture.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <unistd.h>

namespace {

// Thrown by Run and WriteOutput and caught in Run. It does not derive from std::exception, so it
// needs its own catch clause there.
struct Failure {
    std::string message;
};

void PrintInfo(std::ostream& out, const CCellGrid& grid)
{
    const CellCounts counts = CountCells(grid);
    // 17 significant digits let the printed text be read back as the same double: 0.1 comes out as
    // 0.10000000000000001. The longest such text is far shorter than the buffer.
    char density[64];
    std::snprintf(density, sizeof density, "%.17g", LiveDensity(counts));
    // The value indexes a table, so one outside the enum shows the nearest keyword instead of
    // reading past the end.
    const int topology = std::clamp<int>(grid.m_topology, 0, kTopologyCount - 1);
    out << "size: " << grid.m_width << ' ' << grid.m_height << '\n'
        << "topology: " << kTopologyKeywords[topology] << '\n'
        << "rule: " << RuleString(grid.m_born, grid.m_survive) << '\n'
        << "generation: " << grid.m_generation << '\n'
        << "live: " << counts.live << '\n';
    if (const auto box = LiveRect(grid))
        out << "bbox: " << box->left << ' ' << box->top << ' ' << box->Width() << ' ' << box->Height()
            << '\n';
    else
        out << "bbox: none\n";
    out << "density: " << density << '\n';
}

// Shows how far a long run got, on a terminal.
class CProgressPoller : public CEvolvePoller {
public:
    explicit CProgressPoller(std::ostream& out)
        : m_out(out)
    {
    }
    // The carriage return rewrites the same terminal line each time. No newline is written, hence
    // the explicit flush.
    bool Poll(std::int64_t done, std::int64_t total) override
    {
        if (done > 0)
            m_out << "\revolve: " << done << " of " << total << " generations" << std::flush;
        // This poller only reports; it never asks for the run to end early.
        return false;
    }
    // Ends the rewritten line with a newline, so that later messages start on a line of their own.
    // Evolve calls it once, after the run, with the count really done.
    void Finish(std::int64_t done, std::int64_t total)
    {
        m_out << "\revolve: " << done << " of " << total << " generations\n";
    }

private:
    std::ostream& m_out;
};

// evolve and until-settled: through EvolveSettled, which skips the cycles of a settled grid and
// gives the grid of plain stepping; with --stats every generation stepped is a row.
Settlement Evolve(
    CCellGrid& grid, std::int64_t steps, bool untilSettled, std::ostream* progress, CliRunRecord* record)
{
    const std::int64_t cells = std::int64_t(grid.m_width) * grid.m_height;
    // Progress is shown from about 2^30 cell updates on. The bound is divided, rounding up, rather
    // than steps multiplied, because steps may be INT64_MAX and the product would overflow. A 64 x
    // 64 grid has 4096 cells and needs 262144 steps; a 32000 x 32000 grid needs 2.
    const bool show = progress != nullptr && steps >= ((std::int64_t(1) << 30) + cells - 1) / cells;
    // The poller holds a reference and so needs some stream; std::cerr merely fills the place when
    // show is false, as the poller is then not handed to the run.
    CProgressPoller poller(show ? *progress : std::cerr);
    SettledRunOptions options;
    options.untilSettled = untilSettled;
    options.moving = untilSettled;
    options.poller = show ? &poller : nullptr;
    std::ostream* stats = record ? record->stats : nullptr;
    // The row callback is set only when rows are wanted. It captures the pointer, so the stream
    // must outlive the EvolveSettled call.
    if (stats) {
        options.onGeneration = [stats](const CCellGrid& g, const StepChange& c) {
            *stats << g.m_generation << ',' << c.population << ',' << c.births << ',' << c.deaths << '\n';
        };
    }
    const SettledRun run = EvolveSettled(grid, steps, options);
    if (show)
        poller.Finish(run.done, steps);
    return run.settlement;
}

// The size whose buffers an operation may need, for the message when memory runs out.
std::pair<std::int64_t, std::int64_t> SizeNeeded(const CCellGrid& grid, const CliOperation& op)
{
    // Must be asked before the operation runs, since it reads the grid's present size. A turn
    // swaps the sides: 200 x 100 needs buffers of 100 x 200.
    switch (op.kind) {
    case CliOpKind::Resize:
        return { op.a, op.b };
    case CliOpKind::TurnLeft:
    case CliOpKind::TurnRight:
        return { grid.m_height, grid.m_width };
    default:
        return { grid.m_width, grid.m_height };
    }
}

// An endless stream is imported only as far as it can change the picture.
void WarnUnread(const CliStreams& streams, const std::string& name)
{
    *streams.err << "tessarel-cli: warning: the import of " << name
                 << " stopped where no more of it could change the picture; the rest was left unread\n";
}

// The input as a grid of its own, with the name, author and comments it came with.
std::unique_ptr<CCellGrid> ReadInput(const CliOptions& o, PatternInfo& info, const CliStreams& streams)
{
    // Tested before "new", so with importPicture the word "new" is taken as a file name. Pictures
    // leave info as the caller made it.
    if (o.importPicture) {
        auto grid = std::make_unique<CCellGrid>();
        if (o.input == "-") {
            // Two passes need the bytes twice: standard input goes to a temporary file once.
            CIStreamByteStream in(streams.in, "standard input");
            // A false result is only worth a warning: the grid is complete and the run goes on.
            if (!ImportPictureStream(in, "standard input", *grid, o.importLR, o.importTB, o.life))
                WarnUnread(streams, "standard input");
        } else if (!ImportPictureFile(o.input, *grid, o.importLR, o.importTB, o.life)) {
            WarnUnread(streams, o.input);
        }
        return grid;
    }
    if (o.input == "new")
        return std::make_unique<CCellGrid>();
    if (o.input == "-") {
        CIStreamByteStream in(streams.in, "standard input");
        LoadedPattern loaded = ReadPatternStream(in, "standard input");
        info = std::move(loaded.info);
        return std::move(loaded.pGrid);
    }
    auto grid = std::make_unique<CCellGrid>();
    info = OpenGridFile(o.input, grid).info;
    return grid;
}

// "-" and the names of standard output (/dev/stdout, /dev/fd/1) are one: written in place, with
// --info on standard error.
bool ToStandardOutput(const CliOptions& o)
{
    // Without an output this is false whatever the output string holds, and the info lines then go
    // to standard output.
    return o.hasOutput && (o.output == "-" || CSaveFile::OwnDescriptor(o.output) == STDOUT_FILENO);
}

void WriteOutput(
    const CliOptions& o, const CCellGrid& grid, const PatternInfo& info, const CliStreams& streams)
{
    const bool toStdout = ToStandardOutput(o);
    if (o.exportPicture) {
        if (!toStdout) {
            // An empty result becomes a failure, so the run ends with exit code 1 like the same
            // case on standard output below.
            if (ExportPictureFile(o.output, grid, o.cutMargin, o.life, o.space) == ExportResult::NoData)
                throw Failure { "No Data" };
            return;
        }
        CellRect rect = WholeRect(grid);
        // The rectangle is settled before the stream is opened, so cutting the margin of a grid
        // without live cells fails with nothing written. Without cutMargin such a grid is written
        // whole.
        if (o.cutMargin) {
            const auto live = LiveRect(grid);
            if (!live)
                throw Failure { "No Data" };
            rect = *live;
        }
        COStreamByteStream out(*streams.out, "standard output");
        CArchive ar(&out, CArchive::store);
        ExportPicture(ar, grid, rect, o.life, o.space);
        ar.Close();
        return;
    }
    // The name decides first, with a default SaveFormat when it tells nothing. An explicit format
    // then replaces only the format field and keeps whatever else the name gave.
    SaveFormat format = SaveFormatFromName(o.output).value_or(SaveFormat {});
    if (o.format)
        format.format = *o.format;
    if (!toStdout) {
        SaveGridFile(o.output, grid, info, format);
        return;
    }
    COStreamByteStream out(*streams.out, "standard output");
    WritePattern(out, grid, info, format, "standard output");
}

int Run(const CliOptions& o, const CliStreams& streams)
{
    // Kept outside the try block so that the bad_alloc handler can name the size being worked on.
    // It starts at the default size because the input begins as a default grid.
    std::pair<std::int64_t, std::int64_t> needed { CCellGrid::kDefaultSize, CCellGrid::kDefaultSize };
    try {
        PatternInfo patternInfo;
        const std::unique_ptr<CCellGrid> pGrid = ReadInput(o, patternInfo, streams);
        CCellGrid& grid = *pGrid;
        CliRunRecord record;
        std::ofstream stats;
        if (!o.statsFile.empty()) {
            stats.open(o.statsFile, std::ios::out | std::ios::trunc);
            if (!stats)
                throw Failure { "cannot write '" + o.statsFile + "': " + LastErrorReason("cannot open") };
            stats << "generation,population,births,deaths\n";
            // The record only points at the local stream, so both must live until the operations
            // are done.
            record.stats = &stats;
        }
        for (const CliOperation& op : o.operations) {
            // Refreshed for each operation, since an earlier resize or turn may have changed the
            // grid's size.
            needed = SizeNeeded(grid, op);
            ApplyCliOperation(grid, op, streams.progress ? streams.err : nullptr, &record);
        }
        needed = { grid.m_width, grid.m_height };
        if (stats.is_open()) {
            // Closing pushes out the buffered rows, so a full disk may show only now. Checking
            // before WriteOutput means a failed statistics file stops the run before the output is
            // touched.
            stats.close();
            if (!stats)
                throw Failure { "cannot write '" + o.statsFile + "': " + LastErrorReason("write error") };
        }
        if (o.hasOutput)
            WriteOutput(o, grid, patternInfo, streams);
        std::ostream& info = ToStandardOutput(o) ? *streams.err : *streams.out;
        // Identify texts are printed even without --info; the string is empty when no identify
        // ran.
        info << record.identified;
        if (o.info) {
            PrintInfo(info, grid);
            if (record.watched)
                info << SettledText(record.settlement);
        }
        streams.out->flush();
        return 0;
    } catch (const Failure& f) {
        *streams.err << "tessarel-cli: " << f.message << '\n';
    } catch (const CGridMemoryError& e) {
        *streams.err << "tessarel-cli: " << e.what() << '\n';
    } catch (const std::bad_alloc&) {
        *streams.err << "tessarel-cli: " << GridMemoryMessage(needed.first, needed.second) << '\n';
    } catch (const CFileException& e) {
        *streams.err << "tessarel-cli: " << e.what() << '\n';
    } catch (const std::exception& e) {
        *streams.err << "tessarel-cli: " << e.what() << '\n';
    }
    // Every handler above falls through to here. Exit code 2 stays reserved for usage errors,
    // which CliMain reports.
    return 1;
}

} // namespace

std::string SettledText(const Settlement& s)
{
    const std::string from = " from " + std::to_string(s.from) + "\n";
    switch (s.kind) {
    case SettledKind::Empty:
        return "settled: empty" + from;
    case SettledKind::Still:
        return "settled: still" + from;
    // A cycle that moves gets a second line: period 4, dx 1, dy 1, from 0 gives "settled: period 4
    // from 0" and then "displacement: 1 1". A zero shift in both directions adds nothing.
    case SettledKind::Periodic:
        return "settled: period " + std::to_string(s.period) + from
            + (s.dx != 0 || s.dy != 0
                    ? "displacement: " + std::to_string(s.dx) + " " + std::to_string(s.dy) + "\n"
                    : std::string());
    case SettledKind::No:
        break;
    }
    return "settled: no\n";
}

// A null record is allowed: evolves then write no rows, the settlement is dropped and identify
// does nothing.
void ApplyCliOperation(CCellGrid& grid, const CliOperation& op, std::ostream* progress, CliRunRecord* record)
{
    switch (op.kind) {
    case CliOpKind::Evolve:
        // The settlement of a plain evolve is ignored, so the info lines speak only of
        // until-settled.
        Evolve(grid, op.a, false, progress, record);
        break;
    case CliOpKind::UntilSettled: {
        const Settlement s = Evolve(grid, op.a, true, progress, record);
        if (record) {
            record->watched = true;
            record->settlement = s;
        }
        break;
    }
    case CliOpKind::Identify:
        if (record)
            record->identified += IdentifyText(Identify(grid));
        break;
    case CliOpKind::TurnLeft:
        grid.TurnLeft();
        break;
    case CliOpKind::TurnRight:
        grid.TurnRight();
        break;
    case CliOpKind::ReverseLR:
        grid.ReverseLR();
        break;
    case CliOpKind::ReverseUD:
        grid.ReverseUD();
        break;
    case CliOpKind::Move:
        // op.a is 64 bits wide for the sake of step counts. Narrowing it here loses nothing as
        // long as the value keeps the range given in CliOptions.h; the same goes for Random and
        // Resize.
        grid.Move(op.a, op.b);
        break;
    case CliOpKind::Random:
        grid.FillRandom(op.a);
        break;
    case CliOpKind::Topology:
        // The cast checks nothing, so op.a must already be a valid Topology value.
        grid.m_topology = static_cast<Topology>(op.a);
        break;
    case CliOpKind::Rule:
        // All nine flags are replaced, so neighbour counts the new rule does not name are switched
        // off.
        std::copy(std::begin(op.born), std::end(op.born), grid.m_born);
        std::copy(std::begin(op.survive), std::end(op.survive), grid.m_survive);
        break;
    case CliOpKind::Resize:
        grid.Resize(op.a, op.b);
        break;
    case CliOpKind::Clear:
        grid.Clear();
        break;
    case CliOpKind::Center:
        CenterLiveCells(grid);
        break;
    }
}

int RunCli(const CliOptions& options, const CliStreams& streams)
{
    // Help comes before anything else, so it needs no input and ignores the other options.
    if (options.help) {
        *streams.out << CliUsage();
        streams.out->flush();
        return 0;
    }
    return Run(options, streams);
}

int CliMain(int argc, char** argv)
{
    // Has to come before the first use of the standard streams; afterwards its effect is
    // implementation-defined.
    std::ios::sync_with_stdio(false);
    // Past a file size limit a write then fails with EFBIG and is reported, instead of the signal
    // killing the program with its temporary file still on the disk.
    std::signal(SIGXFSZ, SIG_IGN);
    // Ctrl-C, kill or a closed terminal during a save take its temporary file with them.
    CSaveFile::RemoveTemporariesOnSignals();
    // The min covers an argc of 0, where argv + 1 would lie beyond the end of the range.
    std::vector<std::string> args(argv + std::min(argc, 1), argv + argc);
    const CliParseResult parsed = ParseCliArguments(args);
    if (!parsed.ok) {
        std::cerr << "tessarel-cli: " << parsed.error << '\n' << CliUsageHint() << '\n';
        return 2;
    }
    // Progress needs standard error to be a terminal, which keeps the rewritten lines out of
    // redirected logs.
    CliStreams streams { &std::cout, &std::cerr, ::isatty(STDERR_FILENO) == 1, &std::cin };
    const int code = RunCli(parsed.options, streams);
    // Flushed before the test because a write error may surface only when the buffer empties. The
    // test applies only to code 0, so a run that already reported a failure does not add a second
    // message.
    std::cout.flush();
    if (!std::cout && code == 0) {
        std::cerr << "tessarel-cli: cannot write standard output: " << LastErrorReason("write error") << '\n';
        return 1;
    }
    return code;
}
