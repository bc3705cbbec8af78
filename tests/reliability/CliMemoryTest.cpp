// tessarel-cli when a grid cannot get its memory: it names the size, exits 1 and writes nothing;
// an existing output file stays as it was. The tool runs under an address-space limit (or, built
// with AddressSanitizer, whose shadow memory defeats such a limit, under the sanitizer's cap on
// one allocation).
#include "ChildProcess.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/resource.h>

#ifndef TESSAREL_CLI_PATH
TEST(CliMemory, NeedsTheTool) { GTEST_SKIP() << "tessarel-cli is not built"; }
#else

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAsan = true;
#else
constexpr bool kAsan = false;
#endif

constexpr rlim_t kLimit = rlim_t(400) << 20; // far below the two buffers of the grids below

reliability::ProgramResult RunLimited(const std::vector<std::string>& args)
{
    std::vector<std::string> argv { TESSAREL_CLI_PATH };
    argv.insert(argv.end(), args.begin(), args.end());
    if (kAsan)
        return reliability::RunProgram(
            argv, { "ASAN_OPTIONS=allocator_may_return_null=1:max_allocation_size_mb=256" });
    // The limit is set in a child and inherited by the tool it starts.
    reliability::ProgramResult result;
    const auto child = reliability::RunInChild([&] {
        const rlimit rl { kLimit, kLimit };
        reliability::Check(setrlimit(RLIMIT_AS, &rl) == 0, "setrlimit failed");
        const auto run = reliability::RunProgram(argv);
        reliability::Fail(std::to_string(run.status) + "\n" + run.err);
    });
    const auto newline = child.messages.find('\n');
    result.status = std::stoi(child.messages.substr(0, newline));
    result.err = child.messages.substr(newline + 1);
    return result;
}

struct Case {
    const char* name;
    std::vector<std::string> args; // {in} and {out} stand for files of the test's folder
    const char* size; // as the message names it
};

// A document that asks for the largest grid, and a picture whose margins do.
const char kHugeDocument[] = "Tessarel(Ver.4)\n32000 32000\nTORUS\n000100000\n001100000\n0\nB5";

const Case kCases[] = {
    { "NewGridResized", { "new", "resize=32000,32000", "-o", "{out}" }, "32000 x 32000" },
    { "ResizedThenTurned", { "new", "resize=20000,30000", "turn-left", "-o", "{out}" }, "20000 x 30000" },
    { "DocumentAsksForIt", { "{in}", "evolve=1", "-o", "{out}" }, "32000 x 32000" },
    { "PictureMarginsAskForIt", { "{pic}", "--import", "16000,16000", "--export", "-o", "{out}" },
        "32000 x 32000" },
};

class CliMemory : public testing::TestWithParam<Case> { };

TEST_P(CliMemory, SaysSoExitsOneAndWritesNothing)
{
    const Case& c = GetParam();
    testsupport::TempDir dir;
    testsupport::WriteFileBytes(dir.File("in.tsl"), kHugeDocument);
    testsupport::WriteFileBytes(dir.File("pic.txt"), "O.O\n");
    const std::string previous = "previous output\n";
    testsupport::WriteFileBytes(dir.File("out"), previous);
    std::vector<std::string> args;
    for (std::string a : c.args) {
        if (a == "{in}")
            a = dir.File("in.tsl");
        else if (a == "{pic}")
            a = dir.File("pic.txt");
        else if (a == "{out}")
            a = dir.File("out");
        args.push_back(a);
    }

    const auto run = RunLimited(args);
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find("not enough memory"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(c.size), std::string::npos) << run.err;
    EXPECT_EQ(testsupport::ReadFileBytes(dir.File("out")), previous);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 3)
        << "a file was left behind";
}

INSTANTIATE_TEST_SUITE_P(Cases, CliMemory, testing::ValuesIn(kCases),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// The same limit leaves ordinary work alone, so the failures above come from the size alone.
TEST(CliMemoryLimit, SmallGridsStillRun)
{
    testsupport::TempDir dir;
    const auto run = RunLimited(
        { "new", "resize=2000,2000", "random=40", "evolve=5", "turn-right", "-o", dir.File("out.tsl") });
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_GT(std::filesystem::file_size(dir.File("out.tsl")), 2000u * 2000u / 4);
}

} // namespace
#endif
