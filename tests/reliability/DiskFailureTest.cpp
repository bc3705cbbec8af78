// Saving onto a disk that refuses the bytes: a read-only folder, a write limit (RLIMIT_FSIZE with
// SIGXFSZ ignored, so that write() fails with EFBIG), and a full tmpfs (root only). Whether the
// document writer, the picture export or tessarel-cli saves, the failure is reported with the
// file's name, the previous file stays byte for byte, and no temporary file is left beside it.
#include "CCellGrid.h"
#include "CFileException.h"
#include "ChildProcess.h"
#include "DocumentFile.h"
#include "RandomGrid.h"
#include "TempDir.h"
#include "TextPicture.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <grp.h>
#include <random>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using reliability::Check;
using reliability::Fail;

// A child that cannot set up its failure (no root for a tmpfs) exits with this and is skipped.
constexpr int kCannotSetUp = 77;

enum class Writer { Document, Picture, Cli };
enum class Failure { ReadOnlyFolder, FileSizeLimit, FullDisk };

const char* WriterName(Writer w)
{
    switch (w) {
    case Writer::Document:
        return "Document";
    case Writer::Picture:
        return "Picture";
    case Writer::Cli:
        return "Cli";
    }
    return "";
}

const char* FailureName(Failure f)
{
    switch (f) {
    case Failure::ReadOnlyFolder:
        return "ReadOnlyFolder";
    case Failure::FileSizeLimit:
        return "FileSizeLimit";
    case Failure::FullDisk:
        return "FullDisk";
    }
    return "";
}

// About 100 KB as a document and 90 KB as a picture: more than the limits below allow.
std::unique_ptr<CCellGrid> BigGrid()
{
    std::mt19937 rng(5);
    return MakeRandomGrid(rng, ShapeParams(300, 300));
}

const std::string kPrevious = "the previous file\nwhich must survive\n";

std::vector<std::string> FolderEntries(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Inside the child: makes the folder refuse the save as the failure says.
void SetUpFailure(Failure failure, const std::string& folder)
{
    switch (failure) {
    case Failure::ReadOnlyFolder:
        Check(chmod(folder.c_str(), 0555) == 0, "chmod failed");
        if (geteuid() == 0) {
            // root writes anywhere: become nobody, who may read the folder but not write it.
            Check(setgroups(0, nullptr) == 0 && setgid(65534) == 0 && setuid(65534) == 0, "cannot drop root");
        }
        break;
    case Failure::FileSizeLimit: {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit rl { 4096, 4096 };
        Check(setrlimit(RLIMIT_FSIZE, &rl) == 0, "setrlimit(RLIMIT_FSIZE) failed");
        break;
    }
    case Failure::FullDisk:
        // A 64 KB tmpfs over the folder, in a mount namespace of the child's own.
        if (geteuid() != 0 || unshare(CLONE_NEWNS) != 0
            || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
            || mount("tessarel-full", folder.c_str(), "tmpfs", 0, "size=64k") != 0)
            _exit(kCannotSetUp);
        testsupport::WriteFileBytes(folder + "/previous.out", kPrevious);
        break;
    }
}

#ifdef TESSAREL_CLI_PATH
// The tool as the child runs it: a copy in the test's own 0755 folder, because the child may have
// become nobody, who cannot enter a checkout that lies in a private folder (a clone in /root).
std::string ReachableCli(const testsupport::TempDir& dir)
{
    const std::string copy = dir.File("tessarel-cli");
    std::filesystem::copy_file(TESSAREL_CLI_PATH, copy, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::permissions(copy, std::filesystem::perms(0755));
    return copy;
}
#endif

class DiskFailure : public testing::TestWithParam<std::tuple<Writer, Failure>> { };

TEST_P(DiskFailure, ReportsAndKeepsThePreviousFile)
{
    const auto [writer, failure] = GetParam();
#ifndef TESSAREL_CLI_PATH
    if (writer == Writer::Cli)
        GTEST_SKIP() << "tessarel-cli is not built";
#endif
    testsupport::TempDir dir;
    ASSERT_EQ(chmod(dir.Path().c_str(), 0755), 0);
    const std::string folder = dir.File("out");
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    const std::string target = folder + "/previous.out";
    testsupport::WriteFileBytes(target, kPrevious);

#ifdef TESSAREL_CLI_PATH
    const std::string cli = writer == Writer::Cli ? ReachableCli(dir) : std::string();
#endif
    auto grid = BigGrid();
    const auto result = reliability::RunInChild([&] {
        SetUpFailure(failure, folder);
        const auto entries = FolderEntries(folder);
        if (writer == Writer::Cli) {
#ifdef TESSAREL_CLI_PATH
            const auto run
                = reliability::RunProgram({ cli, "new", "resize=300,300", "random=50", "-o", target });
            Check(run.status == 1, "tessarel-cli exited with " + std::to_string(run.status) + ": " + run.err);
            Check(
                run.err.find(target) != std::string::npos, "tessarel-cli did not name the file: " + run.err);
#endif
        } else {
            try {
                if (writer == Writer::Document)
                    SaveDocument(target, *grid);
                else
                    ExportPictureFile(target, *grid, false, "O", ".");
                Fail("the save reported success");
            } catch (const CFileException& e) {
                Check(std::string(e.what()).find(target) != std::string::npos,
                    std::string("the message does not name the file: ") + e.what());
            }
        }
        Check(testsupport::ReadFileBytes(target) == kPrevious, "the previous file changed");
        Check(FolderEntries(folder) == entries, "a temporary file was left in the folder");
    });
    if (result.exited && result.status == kCannotSetUp)
        GTEST_SKIP() << "a small tmpfs needs root and mount rights";
    EXPECT_TRUE(result.Passed()) << "child status " << result.status << ": " << result.messages;
    EXPECT_EQ(testsupport::ReadFileBytes(target), kPrevious);
}

INSTANTIATE_TEST_SUITE_P(Cases, DiskFailure,
    testing::Combine(testing::Values(Writer::Document, Writer::Picture, Writer::Cli),
        testing::Values(Failure::ReadOnlyFolder, Failure::FileSizeLimit, Failure::FullDisk)),
    [](const testing::TestParamInfo<DiskFailure::ParamType>& info) {
        return std::string(WriterName(std::get<0>(info.param))) + FailureName(std::get<1>(info.param));
    });

} // namespace
