#include "CliRunner.h"

#include "CByteStream.h"
#include "CCellGrid.h"
#include "CFileException.h"
#include "CGridMemoryError.h"
#include "CIStreamByteStream.h"
#include "COStreamByteStream.h"
#include "CSaveFile.h"
#include "DocumentFile.h"
#include "TextPicture.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <stdexcept>
#include <unistd.h>

namespace {

struct Failure {
    std::string message;
};

std::string RuleText(const CCellGrid& grid)
{
    std::string text = "B";
    for (int i = 0; i < 9; ++i)
        if (grid.m_born[i])
            text += static_cast<char>('0' + i);
    text += "/S";
    for (int i = 0; i < 9; ++i)
        if (grid.m_survive[i])
            text += static_cast<char>('0' + i);
    return text;
}

std::int64_t LiveCells(const CCellGrid& grid)
{
    std::int64_t live = 0;
    for (std::int32_t x = 0; x < grid.m_width; ++x) {
        const std::uint8_t* column = grid.Column(x);
        for (std::int32_t y = 0; y < grid.m_height; ++y)
            live += IsLive(column[y]);
    }
    return live;
}

void PrintInfo(std::ostream& out, const CCellGrid& grid)
{
    char density[64];
    std::snprintf(density, sizeof density, "%.17g", grid.m_density);
    const int topology = std::clamp<int>(grid.m_topology, 0, kTopologyCount - 1);
    out << "size: " << grid.m_width << ' ' << grid.m_height << '\n'
        << "topology: " << kTopologyKeywords[topology] << '\n'
        << "rule: " << RuleText(grid) << '\n'
        << "generation: " << grid.m_generation << '\n'
        << "live: " << LiveCells(grid) << '\n'
        << "density: " << density << '\n';
}

// Evolves in slices so that a long run can show how far it got; the result is the same as one
// Evolve(steps), since a slice boundary changes nothing in the step.
void Evolve(CCellGrid& grid, std::int32_t steps, std::ostream* progress)
{
    const std::int64_t cells = std::int64_t(grid.m_width) * grid.m_height;
    const bool show = progress != nullptr && cells * steps >= (std::int64_t(1) << 30);
    if (!show) {
        grid.Evolve(steps);
        return;
    }
    const std::int32_t slice
        = static_cast<std::int32_t>(std::max<std::int64_t>(1, (std::int64_t(1) << 26) / cells));
    for (std::int32_t done = 0; done < steps;) {
        const std::int32_t n = std::min(slice, steps - done);
        grid.Evolve(n);
        done += n;
        *progress << "\revolve: " << done << " of " << steps << " generations" << std::flush;
    }
    *progress << '\n';
}

// The size whose buffers an operation may need, for the message when memory runs out.
std::pair<std::int64_t, std::int64_t> SizeNeeded(const CCellGrid& grid, const CliOperation& op)
{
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

void ReadInput(const CliOptions& o, CCellGrid& grid, const CliStreams& streams)
{
    if (o.input == "-") {
        CIStreamByteStream in(streams.in, "standard input");
        if (!o.importPicture) {
            CArchive ar(&in, CArchive::load);
            ReadGrid(ar, grid);
            return;
        }
        // Two passes need the bytes twice: standard input goes to a temporary file once.
        if (!ImportPictureStream(in, "standard input", grid, o.importLR, o.importTB, o.life))
            WarnUnread(streams, "standard input");
        return;
    }
    if (o.importPicture) {
        if (!ImportPictureFile(o.input, grid, o.importLR, o.importTB, o.life))
            WarnUnread(streams, o.input);
    } else if (o.input != "new")
        LoadDocument(o.input, grid);
}

// "-" and the names of standard output (/dev/stdout, /dev/fd/1) are one: written in place, with
// --info on standard error.
bool ToStandardOutput(const CliOptions& o)
{
    return o.hasOutput && (o.output == "-" || CSaveFile::OwnDescriptor(o.output) == STDOUT_FILENO);
}

void WriteOutput(const CliOptions& o, const CCellGrid& grid, const CliStreams& streams)
{
    const bool toStdout = ToStandardOutput(o);
    if (o.exportPicture) {
        if (!toStdout) {
            if (ExportPictureFile(o.output, grid, o.cutMargin, o.life, o.space) == ExportResult::NoData)
                throw Failure { "No Data" };
            return;
        }
        CellRect rect = WholeRect(grid);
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
    if (!toStdout) {
        SaveDocument(o.output, grid);
        return;
    }
    COStreamByteStream out(*streams.out, "standard output");
    CArchive ar(&out, CArchive::store);
    WriteGrid(ar, grid);
    ar.Close();
}

int Run(const CliOptions& o, const CliStreams& streams)
{
    std::pair<std::int64_t, std::int64_t> needed { CCellGrid::kDefaultSize, CCellGrid::kDefaultSize };
    try {
        CCellGrid grid;
        ReadInput(o, grid, streams);
        for (const CliOperation& op : o.operations) {
            needed = SizeNeeded(grid, op);
            ApplyCliOperation(grid, op, streams.progress ? streams.err : nullptr);
        }
        needed = { grid.m_width, grid.m_height };
        if (o.hasOutput)
            WriteOutput(o, grid, streams);
        if (o.info)
            PrintInfo(ToStandardOutput(o) ? *streams.err : *streams.out, grid);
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
    return 1;
}

} // namespace

void ApplyCliOperation(CCellGrid& grid, const CliOperation& op, std::ostream* progress)
{
    switch (op.kind) {
    case CliOpKind::Evolve:
        Evolve(grid, op.a, progress);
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
        grid.Move(op.a, op.b);
        break;
    case CliOpKind::Random:
        grid.FillRandom(op.a);
        break;
    case CliOpKind::Topology:
        grid.m_topology = static_cast<Topology>(op.a);
        break;
    case CliOpKind::Rule:
        std::copy(std::begin(op.born), std::end(op.born), grid.m_born);
        std::copy(std::begin(op.survive), std::end(op.survive), grid.m_survive);
        break;
    case CliOpKind::Resize:
        grid.Resize(op.a, op.b);
        break;
    case CliOpKind::Clear:
        grid.Clear();
        break;
    }
}

int RunCli(const CliOptions& options, const CliStreams& streams)
{
    if (options.help) {
        *streams.out << CliUsage();
        streams.out->flush();
        return 0;
    }
    return Run(options, streams);
}

int CliMain(int argc, char** argv)
{
    std::ios::sync_with_stdio(false);
    // Past a file size limit a write then fails with EFBIG and is reported, instead of the signal
    // killing the program with its temporary file still on the disk.
    std::signal(SIGXFSZ, SIG_IGN);
    // Ctrl-C, kill or a closed terminal during a save take its temporary file with them.
    CSaveFile::RemoveTemporariesOnSignals();
    std::vector<std::string> args(argv + std::min(argc, 1), argv + argc);
    const CliParseResult parsed = ParseCliArguments(args);
    if (!parsed.ok) {
        std::cerr << "tessarel-cli: " << parsed.error << '\n' << CliUsageHint() << '\n';
        return 2;
    }
    CliStreams streams { &std::cout, &std::cerr, ::isatty(STDERR_FILENO) == 1, &std::cin };
    const int code = RunCli(parsed.options, streams);
    std::cout.flush();
    if (!std::cout && code == 0) {
        std::cerr << "tessarel-cli: cannot write standard output: " << LastErrorReason("write error") << '\n';
        return 1;
    }
    return code;
}
