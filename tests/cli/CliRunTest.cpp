/*
 * Runs the built tessarel-cli as a process of its own, through the shell except where a signal has
 * to reach it, and compares its exit code, both output streams and the files it leaves. Cli in the
 * fixture starts a run in the test's folder and captures the streams; the tests write input files
 * there first and read results back. Expected values are literal texts or come from the engine
 * called in the test process. Exit code 1 stands for a run that failed and 2 for a wrong command
 * line.
 */
#include "CCellGrid.h"
#include "DocumentText.h"
#include "TempFolder.h"
#include "TextPicture.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

struct RunResult {
    int code = -1;
    std::string out;
    std::string err;
};

class CliRunTest : public TempFolderTest {
protected:
    // Runs the tool in the test's folder; args are given to the shell as they stand.
    RunResult Cli(const std::string& args, const std::string& shellPrefix = "") const
    {
        // Both streams are caught in hidden files in the same folder; they are removed before Cli
        // returns, so Entries shows only what the tool and the test left.
        const std::string out = (m_dir / ".stdout").string();
        const std::string err = (m_dir / ".stderr").string();
        // The parentheses make prefix and tool one unit: what either prints is captured, a limit
        // set with ulimit ends with the subshell, and a redirection inside args takes precedence
        // over the outer one. The prefix brings its own separator, as in "ulimit -f 8;" or "cat
        // glider.txt |".
        const std::string command = "cd '" + m_dir.string() + "' && (" + shellPrefix + " '" TESSAREL_CLI "' "
            + args + ") >'" + out + "' 2>'" + err + "'";
        RunResult r;
        const int status = std::system(command.c_str());
        // system gives a wait status, not an exit code. A death by signal becomes 128 + the signal
        // number, as shells report it: 130 for SIGINT.
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        r.out = Read(".stdout");
        r.err = Read(".stderr");
        fs::remove(out);
        fs::remove(err);
        return r;
    }

    // Whole files in the test's folder, by name.
    std::string Read(const std::string& name) const { return ReadText(Path(name)); }
    void Write(const std::string& name, const std::string& text) const { WriteText(Path(name), text); }
};

std::string BoxText(const CCellGrid& grid)
{
    const auto box = LiveRect(grid);
    if (!box)
        return "bbox: none\n";
    return "bbox: " + std::to_string(box->left) + " " + std::to_string(box->top) + " "
        + std::to_string(box->Width()) + " " + std::to_string(box->Height()) + "\n";
}

std::string InfoText(const CCellGrid& grid, const std::string& rule, long live)
{
    char density[64];
    // 17 significant digits tell any two doubles apart, so equal text means an equal value.
    std::snprintf(density, sizeof density, "%.17g", grid.m_density);
    return "size: " + std::to_string(grid.m_width) + " " + std::to_string(grid.m_height) + "\n"
        + "topology: " + kTopologyKeywords[grid.m_topology] + "\n" + "rule: " + rule + "\n"
        + "generation: " + std::to_string(grid.m_generation) + "\n" + "live: " + std::to_string(live) + "\n"
        + BoxText(grid) + "density: " + density + "\n";
}

long CountLive(const CCellGrid& grid)
{
    long n = 0;
    for (int x = 0; x < grid.m_width; ++x)
        for (int y = 0; y < grid.m_height; ++y)
            n += IsLive(grid.GetCell(x, y));
    return n;
}

TEST_F(CliRunTest, NewGridInfo)
{
    const RunResult r = Cli("new --info");
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out,
        "size: 64 64\ntopology: PLAIN\nrule: B3/S23\ngeneration: 0\nlive: 0\nbbox: none\ndensity: 0\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(Entries(), std::set<std::string> {}) << "without -o nothing is written";
}

// Each operation does what the engine operation of that name does, in the order given; random
// draws from the never-seeded generator (seed 1).
TEST_F(CliRunTest, OperationsDoWhatTheEngineDoes)
{
    const RunResult r = Cli("new resize=90,70 random=35 topology=MOBIUSLR evolve=17 turn-left move=5,-3 "
                            "reverse-lr rule=B36/S23 evolve=4 reverse-ud turn-right -o out.tsl --info");
    ASSERT_EQ(r.code, 0) << r.err;

    // Starts like the tool's new and repeats the words above call by call; the two lists have to
    // be changed together.
    CCellGrid grid;
    grid.Resize(90, 70);
    // Puts this process at the start of the sequence that a program gets without calling srand,
    // whatever was drawn here before.
    std::srand(1);
    grid.FillRandom(35);
    grid.m_topology = MobiusLR;
    grid.Evolve(17);
    grid.TurnLeft();
    grid.Move(5, -3);
    grid.ReverseLR();
    grid.m_born[6] = 1;
    grid.Evolve(4);
    grid.ReverseUD();
    grid.TurnRight();
    EXPECT_EQ(Read("out.tsl"), WriteToString(grid));
    EXPECT_EQ(r.out, InfoText(grid, "B36/S23", CountLive(grid)));
}

TEST_F(CliRunTest, DocumentRoundTripAndStandardOutput)
{
    ASSERT_EQ(Cli("new random=40 topology=KLEINUD evolve=3 clear evolve=0 random=10 -o a.tsl").code, 0);
    const RunResult info = Cli("a.tsl --info");
    EXPECT_EQ(info.code, 0) << info.err;
    EXPECT_NE(info.out.find("topology: KLEINUD\nrule: B3/S23\ngeneration: 0\n"), std::string::npos)
        << info.out;
    const RunResult same = Cli("a.tsl -o - --info");
    EXPECT_EQ(same.code, 0);
    EXPECT_EQ(same.out, Read("a.tsl")) << "the document alone on standard output";
    EXPECT_EQ(same.err, info.out) << "--info moves to standard error";
    const RunResult piped = Cli("- --info <a.tsl");
    EXPECT_EQ(piped.code, 0) << piped.err;
    EXPECT_EQ(piped.out, info.out) << "- reads standard input";
}

// The count is 64-bit in the tool; the document keeps the nearest value of its 32-bit field.
TEST_F(CliRunTest, GenerationPastThirtyTwoBitsStaysPositive)
{
    // The start is one below INT32_MAX: ten steps give 2147483656 in the report, while the
    // document stops at 2147483647.
    Write("genmax.tsl", "Tessarel(Ver.4)\n16 16\nPLAIN\n000100000\n001100000\n2147483646\nA256");
    const RunResult r = Cli("genmax.tsl evolve=10 -o out.tsl --info");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("generation: 2147483656\n"), std::string::npos) << r.out;
    EXPECT_NE(Read("out.tsl").find("\n2147483647\nA256"), std::string::npos) << Read("out.tsl");
}

// until-settled and --info: which state the grid settled into, from when; --stats: a row for
// every generation stepped.
TEST_F(CliRunTest, UntilSettledAndStatistics)
{
    Write("blinker.txt", "OOO\n");
    RunResult r = Cli("--import 10,10 blinker.txt until-settled=100 --info --stats b.csv");
    ASSERT_EQ(r.code, 0) << r.err;
    // The blinker is known as settled by generation 4, long before the limit of 100. The margins
    // make a grid of 23 x 22 = 506 cells, and 3 live ones among them give the density. Each step
    // loses the two ends and gains two cells, hence 2 births and 2 deaths in each row of the
    // statistics.
    EXPECT_NE(r.out.find("generation: 4\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("density: 0.0059288537549407111\nsettled: period 2 from 0\n"), std::string::npos)
        << r.out;
    EXPECT_EQ(Read("b.csv"), "generation,population,births,deaths\n1,3,2,2\n2,3,2,2\n3,3,2,2\n4,3,2,2\n");

    // Every evolve of the run adds its rows; an L of three cells becomes a block, which stays.
    Write("ell.txt", "OO\nO.\n");
    r = Cli("--import 10,10 ell.txt evolve=2 until-settled=50 --info --stats e.csv");
    ASSERT_EQ(r.code, 0) << r.err;
    // The block exists from generation 1, but until-settled starts watching at 2, after evolve=2,
    // and counts from there. The rows run on from one operation to the next: two from evolve, two
    // from until-settled.
    EXPECT_NE(r.out.find("settled: still from 2\n"), std::string::npos) << r.out;
    EXPECT_EQ(Read("e.csv"), "generation,population,births,deaths\n1,4,1,0\n2,4,0,0\n3,4,0,0\n4,4,0,0\n");

    Write("domino.txt", "OO\n");
    r = Cli("--import 10,10 domino.txt until-settled=50 --info");
    EXPECT_NE(r.out.find("settled: empty from 1\n"), std::string::npos) << r.out;

    // A glider on a torus comes back moved every four generations.
    Write("glider.txt", ".O.\n..O\nOOO\n");
    r = Cli("--import 6,6 glider.txt topology=TORUS until-settled=1000 --info");
    EXPECT_NE(r.out.find("settled: period 4 from 0\ndisplacement: 1 1\n"), std::string::npos) << r.out;

    // On a plain grid it flies for a while: not settled within 10 generations.
    r = Cli("--import 20,20 glider.txt until-settled=10 --info");
    EXPECT_NE(r.out.find("generation: 10\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("settled: no\n"), std::string::npos) << r.out;

    r = Cli("new evolve=3 --stats no/such/folder/s.csv");
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("'no/such/folder/s.csv'"), std::string::npos) << r.err;
}

// evolve=N skips the cycles of a settled grid: a billion generations of a blinker end at once,
// in the phase and at the generation plain stepping gives.
TEST_F(CliRunTest, EvolveJumpsAheadOnASettledGrid)
{
    Write("blinker.txt", "OOO\n");
    const RunResult once = Cli("--import 10,10 blinker.txt evolve=1 -o once.tsl");
    ASSERT_EQ(once.code, 0) << once.err;
    // 1000000001 is odd, so a period of 2 leaves the grid in the phase of generation 1, which
    // once.tsl holds.
    const RunResult r = Cli("--import 10,10 blinker.txt evolve=1000000001 -o far.tsl --info");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("generation: 1000000001\n"), std::string::npos) << r.out;
    CCellGrid a;
    CCellGrid b;
    ReadFromString(Read("once.tsl"), a);
    ReadFromString(Read("far.tsl"), b);
    EXPECT_EQ(b.m_generation, 1000000001);
    // The documents differ in their generation, so the cells are compared one by one; GetCell
    // gives the state, so newborn and survivor must agree too.
    for (int x = 0; x < a.m_width; ++x)
        for (int y = 0; y < a.m_height; ++y)
            ASSERT_EQ(a.GetCell(x, y), b.GetCell(x, y)) << x << ", " << y;
}

TEST_F(CliRunTest, IdentifyPrintsKeyValueLines)
{
    Write("lwss.txt", ".O..O\nO....\nO...O\nOOOO.\n");
    RunResult r = Cli("--import 10,10 lwss.txt identify");
    ASSERT_EQ(r.code, 0) << r.err;
    // Two cells west in four generations make the speed 2/4, or c/2. The population line is least,
    // greatest and mean: 9, 12 and 10.5. The box covers the whole period: the ship starts in
    // columns 10 to 14 and ends two further left, so the box begins at 8 and is 7 wide.
    EXPECT_EQ(r.out,
        "identify: spaceship\nperiod: 4\ndisplacement: -2 0\nspeed: c/2\ndirection: orthogonal, west\n"
        "population: 9 12 10.5\nbox: 8 10 7 5\nfrom: 0\n");
    // With the document on standard output the lines go to standard error, before --info's.
    Write("block.txt", "OO\nOO\n");
    r = Cli("--import 10,10 block.txt identify -o - --info");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(
        r.err.find("identify: still life\nperiod: 1\npopulation: 4 4 4\nbox: 10 10 2 2\nfrom: 0\nsize: "), 0u)
        << r.err;
}

TEST_F(CliRunTest, ExportAndImportPictures)
{
    Write("glider.txt", ".O.\n..O\nOOO\n");
    RunResult r = Cli("--import 10,10 glider.txt --info");
    EXPECT_EQ(r.code, 0) << r.err;
    // Width 23 is 10 + 3 + 10; the height comes out one row larger, 24, for this picture that ends
    // in a newline.
    EXPECT_NE(r.out.find("size: 23 24\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("live: 5\n"), std::string::npos) << r.out;

    const RunResult piped = Cli("--import 10,10 - --info <glider.txt");
    EXPECT_EQ(piped.code, 0) << piped.err;
    EXPECT_EQ(piped.out, r.out) << "a picture from standard input";

    // Margins of -1 cut the first column and the first row off the glider, which leaves .O and OO;
    // the grid is filled up to its least size, 16 x 16.
    r = Cli("glider.txt --import -1,-1 --export -o - --life O --space _");
    EXPECT_EQ(r.code, 0) << r.err;
    std::string expected = "_O" + std::string(14, '_') + "\nOO" + std::string(14, '_') + "\n";
    for (int i = 2; i < 16; ++i)
        expected += std::string(16, '_') + "\n";
    EXPECT_EQ(r.out, expected);

    r = Cli("--life '##' --import 0,0 glider.txt evolve=0 --export --cut-margin -o cut.txt");
    EXPECT_EQ(r.code, 1) << "no chunk equals ##, so nothing is live";
    EXPECT_EQ(r.err, "tessarel-cli: No Data\n");
    EXPECT_FALSE(fs::exists(m_dir / "cut.txt"));

    r = Cli("--import 7,3 glider.txt move=2,2 --export --cut-margin --space ' ' -o cut.txt");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(Read("cut.txt"), " O \n  O\nOOO\n");

    ASSERT_EQ(Cli("--import 0,0 glider.txt -o glider.tsl").code, 0);
    r = Cli("glider.tsl --export --cut-margin --life '' -o -");
    EXPECT_EQ(r.code, 0) << r.err;
    // Only the dots of each row remain: .O. and ..O keep two, OOO none, which leaves a blank line.
    EXPECT_EQ(r.out, "..\n..\n\n") << "an empty life string writes nothing for live cells";
}

// Pattern files come in by their content and go out in the format their name or --format says;
// the name, author and comments go with them.
TEST_F(CliRunTest, PatternFilesInAndOut)
{
    Write("glider.rle", "#N Glider\nx = 3, y = 3\nbo$2bo$3o!\n");
    RunResult r = Cli("glider.rle resize=40,40 center evolve=4 -o out.rle --info");
    ASSERT_EQ(r.code, 0) << r.err;
    // Pos is relative to the middle of the grid: the glider's box starts at 19 and the middle of
    // 40 is 20, which gives -1 both ways. Gen carries the four steps.
    EXPECT_EQ(Read("out.rle"),
        "#N Glider\n#CXRLE Pos=-1,-1 Gen=4\nx = 3, y = 3, rule = B3/S23:P40,40\nbo$2bo$3o!\n");
    char density[64];
    std::snprintf(density, sizeof density, "%.17g", 5.0 / 1600);
    const std::string info
        = std::string("size: 40 40\ntopology: PLAIN\nrule: B3/S23\ngeneration: 4\nlive: 5\n")
        + "bbox: 19 19 3 3\ndensity: " + density + "\n";
    EXPECT_EQ(r.out, info);
    // The density of the grid as read, not of a last step.
    EXPECT_EQ(Cli("out.rle --info").out, info);
    EXPECT_EQ(Cli("- --info <out.rle").out, info) << "standard input, found by its content";

    r = Cli("out.rle --format rle -o -");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, Read("out.rle"));
    ASSERT_EQ(Cli("out.rle -o same.tsl").code, 0);
    ASSERT_EQ(Cli("out.rle -o same.txt").code, 0);
    EXPECT_EQ(Read("same.txt"), Read("same.tsl")) << "a name of no format gets a document";
    EXPECT_EQ(Read("same.tsl").substr(0, 15), "Tessarel(Ver.4)");
    ASSERT_EQ(Cli("same.tsl -o back.rle.gz").code, 0);
    const std::string gz = Read("back.rle.gz");
    ASSERT_GE(gz.size(), 2u);
    EXPECT_EQ(gz.substr(0, 2), "\x1f\x8b");
    // The #N line is gone because this file was made from same.tsl, and the name does not survive
    // the way through a document.
    ASSERT_EQ(Cli("back.rle.gz --format rle -o -").out,
        "#CXRLE Pos=-1,-1 Gen=4\nx = 3, y = 3, rule = B3/S23:P40,40\nbo$2bo$3o!\n");
    EXPECT_EQ(Cli("back.rle.gz --info").out, info);
    ASSERT_EQ(Cli("out.rle -o named.rle --format tsl").code, 0);
    EXPECT_EQ(Read("named.rle"), Read("same.tsl")) << "--format wins over the name";
    ASSERT_EQ(Cli("out.rle -o g.mc.gz").code, 0);
    EXPECT_EQ(Cli("g.mc.gz --info").out, info) << "Macrocell keeps the grid, the rule and the generation";
    ASSERT_EQ(Cli("out.rle -o g.cells").code, 0);
    EXPECT_EQ(Read("g.cells"), "!Name: Glider\n.O.\n..O\nOOO\n");

    // The five-state form: a wall and a wall-life cell, centred on a torus.
    Write("walls.rle", "x = 2, y = 1, rule = B3/S23-tessarel5:T20,16\nCD!\n");
    // C is state 3, a wall, and D state 4, a wall-life. Two columns centred in 20 start at 9, so D
    // lies at 10; the wall counts neither as live nor for the box.
    r = Cli("walls.rle --info");
    EXPECT_NE(r.out.find("topology: TORUS\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("live: 1\nbbox: 10 8 1 1\n"), std::string::npos) << r.out;
}

TEST_F(CliRunTest, PatternErrorsNameTheFileAndTheLineAndWriteNothing)
{
    Write("keep.rle", "old");
    Write("bad.rle", "#N x\nx = 3, y = 3\nbo$2bz!\n");
    Write("gen.rle", "x = 1, y = 1, rule = B3/S23/C4\no!\n");
    Write("notes.rle", "hello\n");
    Write("wide.rle", "x = 40000, y = 2\n!\n");
    const std::pair<const char*, const char*> cases[] = {
        { "bad.rle", "tessarel-cli: bad.rle: line 3: unexpected character 'z' among the cells\n" },
        { "gen.rle",
            "tessarel-cli: gen.rle: line 1: rule \"B3/S23/C4\" is not a birth/survival rule this program "
            "runs (B3/S23, "
            "23/3 and the like)\n" },
        { "notes.rle",
            "tessarel-cli: notes.rle: not a pattern file this program reads (a Tessarel document starts with "
            "\"Tessarel(Ver.4)\"; RLE, Macrocell, Life 1.05/1.06 and plaintext are read too)\n" },
        { "wide.rle",
            "tessarel-cli: wide.rle: line 1: the pattern is 40000 x 2 cells, larger than the 32000 x 32000 a "
            "grid can "
            "hold\n" },
    };
    for (const auto& [input, message] : cases) {
        const RunResult r = Cli(std::string(input) + " -o keep.rle --info");
        EXPECT_EQ(r.code, 1) << input;
        EXPECT_EQ(r.err, message);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(Read("keep.rle"), "old");
    }
    EXPECT_FALSE(fs::exists(m_dir / "out.rle"));
    // A damaged document named .tsl is still read as one.
    Write("damaged.tsl", "Tessarel(Ver.3)\n20 18\nTORUS\n");
    const RunResult r = Cli("damaged.tsl --info");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("size: 20 18\ntopology: TORUS\n"), std::string::npos) << r.out;
}

// Input that can be read only once (a pipe, a FIFO, /dev/stdin) is imported as the file itself.
TEST_F(CliRunTest, ImportFromPipes)
{
    Write("glider.txt", ".O.\n..O\nOOO\n");
    const RunResult file = Cli("--import 10,10 glider.txt evolve=1 --info");
    ASSERT_EQ(file.code, 0) << file.err;
    // Shell prefix and arguments. The writer to the FIFO runs in the background, since opening one
    // end waits for the other; 3 is a descriptor opened by the shell and inherited by the tool.
    const std::pair<const char*, const char*> forms[] = {
        { "cat glider.txt |", "--import 10,10 /dev/stdin" },
        { "cat glider.txt |", "--import 10,10 -" },
        { "", "--import 10,10 - <glider.txt" },
        { "mkfifo ff; cat glider.txt >ff &", "--import 10,10 ff" },
        { "exec 3<glider.txt;", "--import 10,10 /proc/self/fd/3" },
    };
    for (const auto& [prefix, args] : forms) {
        const RunResult r = Cli(std::string(args) + " evolve=1 --info", prefix);
        EXPECT_EQ(r.code, 0) << args << ": " << r.err;
        EXPECT_EQ(r.out, file.out) << prefix << " " << args;
        fs::remove(m_dir / "ff");
        EXPECT_EQ(Entries(), std::set<std::string> { "glider.txt" }) << args;
    }
}

// /dev/stdout, /dev/fd/1 and /proc/self/fd/1 are standard output, as "-" is: a file it is
// redirected to keeps what it held, and --info goes to standard error.
TEST_F(CliRunTest, StandardOutputByName)
{
    const std::string document = WriteToString(CCellGrid {});
    const std::string picture = [] {
        std::string s;
        for (int i = 0; i < 64; ++i)
            s += std::string(64, '.') + "\n";
        return s;
    }();
    for (const char* name : { "/dev/stdout", "/dev/fd/1", "/proc/self/fd/1" }) {
        SCOPED_TRACE(name);
        Write("log", "prev\n");
        // The shell opens log for appending, so prev is lost only if the tool opens the name
        // afresh and truncates it, or puts a new file in its place.
        RunResult r = Cli(std::string("new -o ") + name + " >>log");
        EXPECT_EQ(r.code, 0) << r.err;
        r = Cli(std::string("new --export -o ") + name + " >>log");
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(Read("log"), "prev\n" + document + picture);

        // Here the output is the capture file, which is not opened for appending. header and
        // footer stay around the document only if the tool writes on through the descriptor it was
        // given; a second opening would have an offset of its own. The exit code is that of the
        // last echo.
        r = Cli(std::string("new -o ") + name + " --info; echo footer", "echo header;");
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.out, "header\n" + document + "footer\n");
        EXPECT_EQ(r.err,
            "size: 64 64\ntopology: PLAIN\nrule: B3/S23\ngeneration: 0\nlive: 0\nbbox: none\ndensity: 0\n");
        EXPECT_EQ(Entries(), std::set<std::string> { "log" });
    }
}

// A link naming a file not made yet: the file is made, the link stays.
TEST_F(CliRunTest, DanglingLinkAsOutput)
{
    fs::create_symlink("dest.tsl", m_dir / "dl");
    const RunResult r = Cli("new -o dl");
    EXPECT_EQ(r.code, 0) << r.err;
    // A save that renames a finished file onto the name given would replace the link, so the
    // target has to be resolved first.
    EXPECT_TRUE(fs::is_symlink(m_dir / "dl"));
    EXPECT_EQ(Read("dest.tsl"), WriteToString(CCellGrid {}));
}

// Whether the process holds a file in the test's folder open: its temporary, unnamed or not.
bool WritesIntoFolder(pid_t pid, const std::string& folder)
{
    // The process can end at any moment; with an error code its folder then lists as empty and a
    // lost descriptor reads as an empty path, which does not match.
    std::error_code error;
    for (const auto& e : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
        const std::string file = fs::read_symlink(e.path(), error).string();
        // The slash keeps a folder whose name merely begins the same from matching.
        if (file.starts_with(folder + "/"))
            return true;
    }
    return false;
}

// Ctrl-C during a save: the tool ends by the signal, the old file stays and no temporary is left.
// The signal is sent once the temporary is open, so a run that ends before is tried again larger.
TEST_F(CliRunTest, InterruptedSaveLeavesNoTemporary)
{
    Write("keep.tsl", "old");
    int interrupted = 0;
    for (int size = 2000; size <= 8000 && interrupted == 0; size *= 2) {
        const std::string resize = "resize=" + std::to_string(size) + "," + std::to_string(size);
        // Started without a shell, so that child is the tool's own process: the signal goes to it
        // and waitpid sees how it ended.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child is a copy of the test program; _exit leaves without running its exit handlers
        // or flushing its buffers a second time. 126 and 127 would fail the check for exit code 0
        // below.
        if (child == 0) {
            if (::chdir(m_dir.c_str()) != 0)
                ::_exit(126);
            ::execl(TESSAREL_CLI, TESSAREL_CLI, "new", resize.c_str(), "random=50", "-o", "keep.tsl",
                static_cast<char*>(nullptr));
            ::_exit(127);
        }
        int status = 0;
        bool sent = false;
        // 0 means still running. If waitpid returns the child instead, it is already reaped and
        // status is filled, so there must be no second wait; that is why the one below depends on
        // sent.
        while (!sent && ::waitpid(child, &status, WNOHANG) == 0) {
            // /proc shows resolved paths, so the folder is made canonical before comparing.
            if (WritesIntoFolder(child, fs::canonical(m_dir).string())) {
                ::kill(child, SIGINT);
                sent = true;
            }
        }
        // Once the signal is sent, the end comes without polling for it.
        if (sent)
            ::waitpid(child, &status, 0);
        if (sent && WIFSIGNALED(status)) {
            EXPECT_EQ(WTERMSIG(status), SIGINT);
            EXPECT_EQ(Read("keep.tsl"), "old");
            ++interrupted;
        } else {
            // The run finished before a signal could end it, so keep.tsl holds a new grid and gets
            // its old text back for the next size.
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
            Write("keep.tsl", "old");
        }
        EXPECT_EQ(Entries(), std::set<std::string> { "keep.tsl" }) << size;
    }
    EXPECT_EQ(interrupted, 1) << "no run was caught during its save";
}

struct ExitCase {
    const char* name;
    const char* args;
    int code;
    const char* err; // the whole of standard error
};

void PrintTo(const ExitCase& c, std::ostream* os) { *os << c.args; }

class CliExitTest : public CliRunTest, public ::testing::WithParamInterface<ExitCase> { };

TEST_P(CliExitTest, ReportsAndWritesNothing)
{
    Write("keep.tsl", "old");
    const RunResult r = Cli(GetParam().args);
    EXPECT_EQ(r.code, GetParam().code);
    EXPECT_EQ(r.err, GetParam().err);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(Read("keep.tsl"), "old");
    EXPECT_EQ(Entries(), std::set<std::string> { "keep.tsl" });
}

const char kHint[] = "Try 'tessarel-cli --help' for more information.\n";

// Wrong command lines end with 2 and the hint, failed runs with 1 and one line. A folder can be
// opened for reading but not read, hence "cannot read" and not "cannot open". random=0 leaves
// nothing alive, so a picture with its margin cut has nothing to hold.
INSTANTIATE_TEST_SUITE_P(Cases, CliExitTest,
    ::testing::Values(
        ExitCase { "NoInput", "", 2,
            "tessarel-cli: no INPUT given (a pattern file, new, or a text picture with --import)\n"
            "Try 'tessarel-cli --help' for more information.\n" },
        ExitCase { "BadValue", "new evolve=-3 -o keep.tsl", 2,
            "tessarel-cli: bad value in 'evolve=-3': the number of generations must be a whole number of 0 "
            "or "
            "more\nTry 'tessarel-cli --help' for more information.\n" },
        ExitCase { "UnknownWord", "new --info sparkle -o keep.tsl", 2,
            "tessarel-cli: unknown operation 'sparkle'\nTry 'tessarel-cli --help' for more information.\n" },
        ExitCase { "MissingInput", "missing.tsl -o keep.tsl --info", 1,
            "tessarel-cli: cannot open missing.tsl: No such file or directory\n" },
        ExitCase { "InputIsAFolder", ". -o keep.tsl", 1, "tessarel-cli: cannot read .: Is a directory\n" },
        ExitCase { "MissingPicture", "--import 1,1 missing.txt -o keep.tsl", 1,
            "tessarel-cli: cannot open missing.txt: No such file or directory\n" },
        ExitCase { "OutputFolderMissing", "new -o no/such.tsl --info", 1,
            "tessarel-cli: cannot write no/such.tsl: No such file or directory\n" },
        ExitCase {
            "OutputIsAFolder", "new -o . --info", 1, "tessarel-cli: cannot write .: it is a folder\n" },
        ExitCase { "NoData", "new random=0 --export --cut-margin -o keep.tsl --info", 1,
            "tessarel-cli: No Data\n" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CliRunTest, UsageErrorsEndWithTheHint)
{
    const RunResult r = Cli("new rule=B3");
    EXPECT_EQ(r.code, 2);
    // The 38 characters end with the first letter of the reason, whose further wording is left
    // open.
    EXPECT_EQ(r.err.substr(0, 38), "tessarel-cli: bad rule in 'rule=B3': e");
    EXPECT_TRUE(r.err.ends_with(kHint));
}

TEST_F(CliRunTest, HelpExplainsWithAnExample)
{
    const RunResult r = Cli("--help");
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.err, "");
    for (const char* word : { "Usage: tessarel-cli INPUT", "evolve=N", "--import LR,TB", "--cut-margin",
             "Example", "Exit status" })
        EXPECT_NE(r.out.find(word), std::string::npos) << word;
}

TEST_F(CliRunTest, FullStandardOutputIsAFailure)
{
    if (!fs::is_character_file("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    for (const char* args : { "new --info", "new -o -", "new --export -o -" }) {
        // Opening /dev/full works and writing to it fails. Output this short may stay in a buffer
        // until the end, so the failure shows only if the last flush is checked.
        const RunResult r = Cli(std::string(args) + " >/dev/full");
        EXPECT_EQ(r.code, 1) << args;
        EXPECT_EQ(r.err, "tessarel-cli: cannot write standard output: No space left on device\n") << args;
    }
}

// The disk fills up during the save (a file size limit): the old file stays byte for byte and
// no temporary file is left.
TEST_F(CliRunTest, FailingSaveKeepsTheOldFile)
{
    ASSERT_EQ(Cli("new -o keep.tsl").code, 0);
    const std::string old = Read("keep.tsl");
    // A write beyond the limit raises SIGXFSZ, which ends a process by default; the message can
    // only appear if the tool ignores or catches it. 300 x 300 random cells take more than the 8
    // blocks allowed.
    const RunResult r = Cli("new resize=300,300 random=50 -o keep.tsl", "ulimit -f 8;");
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "tessarel-cli: cannot write keep.tsl: File too large\n");
    EXPECT_EQ(Read("keep.tsl"), old);
    EXPECT_EQ(Entries(), std::set<std::string> { "keep.tsl" });
}

#if defined(__SANITIZE_ADDRESS__)
// GCC defines __SANITIZE_ADDRESS__, Clang answers through __has_feature. The second test is nested
// because a preprocessor without __has_feature could not parse it in the same line.
#define TESSAREL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TESSAREL_ASAN 1
#endif
#endif

TEST_F(CliRunTest, NotEnoughMemoryIsReported)
{
#ifdef TESSAREL_ASAN
    GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit allows";
#endif
    // About 400 MB of address space stand against 32000 x 32000 = 1,024,000,000 cells.
    const RunResult r = Cli("new resize=32000,32000 evolve=1 -o big.tsl --info", "ulimit -v 400000;");
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "tessarel-cli: not enough memory for a 32000 x 32000 grid\n");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(Entries(), std::set<std::string> {});
}

// Progress goes to standard error only when it is a terminal.
TEST_F(CliRunTest, ProgressOnlyOnATerminal)
{
    const std::string run = "new resize=1024,1024 evolve=1024 --info";
    const RunResult plain = Cli(run);
    EXPECT_EQ(plain.code, 0);
    EXPECT_EQ(plain.err, "");
    if (std::system("command -v script >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "no 'script' to run the tool on a terminal";
    // script runs the tool on a terminal of its own and copies what appears there, both streams
    // together, to its output. Cli still adds the tool's path after the prefix; true takes it as
    // an argument, so the tool is not run a second time.
    const RunResult tty = Cli("", "script -qec \"'" TESSAREL_CLI "' " + run + "\" /dev/null; true");
    EXPECT_NE(tty.out.find("evolve: 1024 of 1024 generations"), std::string::npos) << tty.out;
    EXPECT_NE(tty.out.find("generation: 1024"), std::string::npos) << tty.out;
}

} // namespace
