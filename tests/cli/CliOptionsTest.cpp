/*
 * Checks ParseCliArguments on its own, without running the tool: a list of words goes in, and the
 * options, the operations or the error text are compared. Words makes the list from one line the
 * way a shell would without quotes. Two tables feed parameterised tests, one of operations that
 * must be accepted with their values and one of lines that must be refused with a telling part of
 * the message. NameOf turns each table text into a test name, and the PrintTo overloads show it in
 * failure messages.
 */
#include "CliOptions.h"

#include <gtest/gtest.h>

#include <cctype>
#include <sstream>

namespace {

std::vector<std::string> Words(const std::string& line)
{
    std::istringstream in(line);
    std::vector<std::string> words;
    // Splits at blanks only, so an empty line gives no words at all and an empty word cannot be
    // written this way; a test that needs one builds the vector itself.
    for (std::string w; in >> w;)
        words.push_back(w);
    return words;
}

TEST(CliOptions, OptionsStandAnywhereAndOperationsKeepTheirOrder)
{
    // --life, --space and -o take the word after them, so new, the first word that belongs to no
    // option, is the input, and the three operations are collected from between the options.
    const auto r = ParseCliArguments(Words("-o out.txt --export new --info evolve=3 --cut-margin turn-left "
                                           "--life ## evolve=0 --space _"));
    ASSERT_TRUE(r.ok) << r.error;
    const CliOptions& o = r.options;
    EXPECT_EQ(o.input, "new");
    EXPECT_FALSE(o.importPicture);
    EXPECT_TRUE(o.hasOutput);
    EXPECT_EQ(o.output, "out.txt");
    EXPECT_TRUE(o.exportPicture);
    EXPECT_TRUE(o.cutMargin);
    EXPECT_TRUE(o.info);
    EXPECT_EQ(o.life, "##");
    EXPECT_EQ(o.space, "_");
    // Must hold before the elements are read, or the indexes below would run past the vector.
    // evolve=0 counts as an operation like the others and is not dropped.
    ASSERT_EQ(o.operations.size(), 3u);
    EXPECT_EQ(o.operations[0].kind, CliOpKind::Evolve);
    EXPECT_EQ(o.operations[0].a, 3);
    EXPECT_EQ(o.operations[1].kind, CliOpKind::TurnLeft);
    EXPECT_EQ(o.operations[2].kind, CliOpKind::Evolve);
    EXPECT_EQ(o.operations[2].a, 0);
}

TEST(CliOptions, DefaultsAndImport)
{
    auto r = ParseCliArguments(Words("doc.tsl"));
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.options.input, "doc.tsl");
    EXPECT_FALSE(r.options.hasOutput);
    EXPECT_EQ(r.options.life, "O");
    EXPECT_EQ(r.options.space, ".");

    // -2,1 starts with a dash and is still the value of --import, not an option.
    r = ParseCliArguments(Words("pic.txt --import -2,1 --life OO"));
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_TRUE(r.options.importPicture);
    EXPECT_EQ(r.options.importLR, -2);
    EXPECT_EQ(r.options.importTB, 1);
    EXPECT_EQ(r.options.input, "pic.txt");

    // After -- a name starting with a dash is taken as the input.
    r = ParseCliArguments(Words("-- -odd-name.tsl clear"));
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.options.input, "-odd-name.tsl");

    // Help needs no INPUT, though its absence is an error otherwise.
    r = ParseCliArguments(Words("--help"));
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_TRUE(r.options.help);
    EXPECT_NE(CliUsage().find("Example"), std::string::npos);
}

// One accepted word with the operation it must give; a and b are 0 where the operation sets no
// value of its own.
struct OpCase {
    const char* word;
    CliOpKind kind;
    std::int64_t a;
    int b;
    const char* rule; // "born/survive" as 9 + 9 flags, or null
};

// A test name from free text: letters and digits kept, everything else '_', numbered to stay unique.
template <typename Info> std::string NameOf(const char* text, const Info& info)
{
    std::string name;
    // isalnum is undefined for negative values, which a plain char can have, hence the cast.
    for (const char* p = text; *p; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    // GoogleTest wants unique names of letters, digits and underscores: evolve=0 as the first case
    // becomes 0_evolve_0, and an empty text still leaves the number and an underscore.
    return std::to_string(info.index) + "_" + name;
}

void PrintTo(const OpCase& c, std::ostream* os) { *os << c.word; }

class CliOperationTest : public ::testing::TestWithParam<OpCase> { };

TEST_P(CliOperationTest, ParsesTheValue)
{
    const OpCase& c = GetParam();
    const auto r = ParseCliArguments({ "new", c.word });
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_EQ(r.options.operations.size(), 1u);
    const CliOperation& op = r.options.operations[0];
    EXPECT_EQ(op.kind, c.kind);
    EXPECT_EQ(op.a, c.a);
    EXPECT_EQ(op.b, c.b);
    // Turns the flags into text, one digit for each neighbour count from 0 to 8: B3/S23 has a 1 at
    // index 3 before the slash and at 2 and 3 after it, 000100000/001100000.
    if (c.rule) {
        std::string flags;
        for (auto f : op.born)
            flags += f ? '1' : '0';
        flags += '/';
        for (auto f : op.survive)
            flags += f ? '1' : '0';
        EXPECT_EQ(flags, c.rule);
    }
}

// Several values sit on the limits, such as INT64_MAX generations, moves of 32000 and a side of
// 16. A rule without letters has survival first, so 23/36 means B36/S23; with letters either order
// will do. Keywords are accepted in lower case too.
INSTANTIATE_TEST_SUITE_P(Words, CliOperationTest,
    ::testing::Values(OpCase { "evolve=0", CliOpKind::Evolve, 0, 0, nullptr },
        OpCase { "evolve=2147483647", CliOpKind::Evolve, 2147483647, 0, nullptr },
        OpCase { "evolve=9223372036854775807", CliOpKind::Evolve, INT64_MAX, 0, nullptr },
        OpCase { "until-settled=0", CliOpKind::UntilSettled, 0, 0, nullptr },
        OpCase { "until-settled=100000", CliOpKind::UntilSettled, 100000, 0, nullptr },
        OpCase { "identify", CliOpKind::Identify, 0, 0, nullptr },
        OpCase { "move=-32000,32000", CliOpKind::Move, -32000, 32000, nullptr },
        OpCase { "move=+5,-0", CliOpKind::Move, 5, 0, nullptr },
        OpCase { "random=0", CliOpKind::Random, 0, 0, nullptr },
        OpCase { "random=100", CliOpKind::Random, 100, 0, nullptr },
        OpCase { "topology=TORUS", CliOpKind::Topology, 3, 0, nullptr },
        OpCase { "topology=kleinud", CliOpKind::Topology, 7, 0, nullptr },
        OpCase { "rule=B3/S23", CliOpKind::Rule, 0, 0, "000100000/001100000" },
        OpCase { "rule=b0368/s", CliOpKind::Rule, 0, 0, "100100101/000000000" },
        OpCase { "rule=B/S012345678", CliOpKind::Rule, 0, 0, "000000000/111111111" },
        OpCase { "rule=23/36", CliOpKind::Rule, 0, 0, "000100100/001100000" },
        OpCase { "rule=S23/B3", CliOpKind::Rule, 0, 0, "000100000/001100000" },
        OpCase { "resize=16,32000", CliOpKind::Resize, 16, 32000, nullptr },
        OpCase { "turn-right", CliOpKind::TurnRight, 0, 0, nullptr },
        OpCase { "reverse-lr", CliOpKind::ReverseLR, 0, 0, nullptr },
        OpCase { "reverse-ud", CliOpKind::ReverseUD, 0, 0, nullptr },
        OpCase { "clear", CliOpKind::Clear, 0, 0, nullptr },
        OpCase { "center", CliOpKind::Center, 0, 0, nullptr }),
    [](const auto& info) { return NameOf(info.param.word, info); });

struct BadCase {
    const char* line;
    const char* message; // a part of the error, naming the bad word
};

void PrintTo(const BadCase& c, std::ostream* os) { *os << c.line; }

class CliUsageErrorTest : public ::testing::TestWithParam<BadCase> { };

// Looks only for a part of the message, so the wording around it can change.
TEST_P(CliUsageErrorTest, NamesTheBadWord)
{
    const auto r = ParseCliArguments(Words(GetParam().line));
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find(GetParam().message), std::string::npos) << r.error;
}

// Some lines lie one step past an accepted value: 9223372036854775808 is INT64_MAX + 1, and 32001
// and 15 miss the limits of move and resize by one. Others break the rules between words, such as
// an operation before the INPUT, --export without -o, or --format together with --export.
INSTANTIATE_TEST_SUITE_P(Lines, CliUsageErrorTest,
    ::testing::Values(BadCase { "", "no INPUT" }, BadCase { "new evolve=-1", "'evolve=-1'" },
        BadCase { "new evolve=9223372036854775808", "'evolve=9223372036854775808'" },
        BadCase { "new evolve=99999999999999999999999", "'evolve=99999999999999999999999'" },
        BadCase { "new until-settled=-5", "'until-settled=-5'" },
        BadCase { "new until-settled", "'until-settled'" }, BadCase { "new identify=3", "'identify=3'" },
        BadCase { "new --stats", "--stats needs" }, BadCase { "new --stats -", "--stats needs a file name" },
        BadCase { "new --stats a --stats b", "--stats given twice" }, BadCase { "new evolve=", "'evolve='" },
        BadCase { "new evolve", "'evolve'" }, BadCase { "new evolve=1x", "'evolve=1x'" },
        BadCase { "new move=32001,0", "'move=32001,0'" }, BadCase { "new move=1", "'move=1'" },
        BadCase { "new move=1,2,3", "'move=1,2,3'" }, BadCase { "new random=101", "'random=101'" },
        BadCase { "new random=5%", "'random=5%'" }, BadCase { "new topology=DONUT", "'topology=DONUT'" },
        BadCase { "new rule=B9/S2", "'rule=B9/S2'" }, BadCase { "new rule=B3S23", "'rule=B3S23'" },
        BadCase { "new rule=B33/S23", "'rule=B33/S23'" }, BadCase { "new resize=15,16", "'resize=15,16'" },
        BadCase { "new resize=16,32001", "'resize=16,32001'" }, BadCase { "new clear=1", "'clear=1'" },
        BadCase { "new fly", "'fly'" }, BadCase { "new --fly", "'--fly'" }, BadCase { "new -o", "-o needs" },
        BadCase { "new -o a -o b", "-o given twice" }, BadCase { "x --import 1", "'--import 1'" },
        BadCase { "x --import", "--import needs" }, BadCase { "x --import 1,2 --life OOO", "'OOO'" },
        BadCase { "new --export", "--export needs -o" }, BadCase { "new -o x --cut-margin", "--cut-margin" },
        BadCase { "new -o x --space ab", "--space" }, BadCase { "evolve=3 new", "'evolve=3'" },
        BadCase { "new -o x --format gif", "'gif'" }, BadCase { "new --format rle", "--format needs -o" },
        BadCase { "new -o x --format", "--format needs" },
        BadCase { "new -o x --format rle --export", "give one" }, BadCase { "new center=1", "'center=1'" }),
    [](const auto& info) { return NameOf(info.param.line, info); });

// An empty life string is fine where it only serves the export, as an empty space string is;
// the import needs one.
TEST(CliOptions, EmptyLifeStringOnlyForExport)
{
    for (const bool import : { false, true }) {
        for (const bool exportToo : { false, true }) {
            if (!import && !exportToo)
                continue;
            std::vector<std::string> words { import ? "p.txt" : "new", "--life", "" };
            if (import)
                words.insert(words.end(), { "--import", "0,0" });
            if (exportToo)
                words.insert(words.end(), { "--export", "-o", "-" });
            const auto r = ParseCliArguments(words);
            SCOPED_TRACE(std::string(import ? "import " : "") + (exportToo ? "export" : ""));
            // The import decides: it refuses the empty string even when an export is asked for as
            // well.
            if (import) {
                EXPECT_FALSE(r.ok);
                EXPECT_NE(r.error.find("--life"), std::string::npos) << r.error;
            } else {
                ASSERT_TRUE(r.ok) << r.error;
                EXPECT_EQ(r.options.life, "");
            }
        }
    }
}

} // namespace
