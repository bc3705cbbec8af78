/*
 * Feeds Life 1.05 and 1.06 texts from memory through the two readers and checks the cells, rule,
 * comments and error text that come back. One table of valid texts and one of faulty texts drive
 * both formats, with a flag in each row choosing the reader. Cells are compared in the file's own
 * coordinates, which may be negative or as far out as 2^62, so no grid takes part. The last test
 * passes its own size limit, which the shared readers leave at its default.
 */
#include "LifeFile.h"
#include "PatternText.h"

namespace {

// The lambda leaves out the size limit, so the reader's default applies; the error table below
// shows it as 32000 a side.
const PatternReader kRead105 = [](CArchive& ar, const std::string& name) { return ReadLife105(ar, name); };
const PatternReader kRead106 = [](CArchive& ar, const std::string& name) { return ReadLife106(ar, name); };

struct ReadCase {
    bool v106;
    std::string text;
    CellSet cells;
};

class LifeRead : public ::testing::TestWithParam<ReadCase> { };

// The cells are compared as sets, so their order in the text and repeated cells make no
// difference.
TEST_P(LifeRead, PlacesTheCellsAtTheirCoordinates)
{
    const PatternReader& read = GetParam().v106 ? kRead106 : kRead105;
    const ReadPattern p = ReadPatternText(read, GetParam().text);
    EXPECT_TRUE(p.bPositioned);
    EXPECT_EQ(FileCells(p), GetParam().cells);
    // The second read goes through a tiny archive buffer, so lines and CR LF pairs are split
    // between refills and must still give the same cells.
    EXPECT_EQ(FileCells(ReadPatternText(read, GetParam().text, 2)), GetParam().cells);
}

// An empty line means different things in the two formats. In 1.05 it is a row without live cells:
// "*", "", ".*" from (0, 0) gives (0, 0) and (1, 2). In 1.06 it is skipped, and the repeated "5 7"
// adds nothing. The coordinates +-2^62 are the outermost ones accepted.
INSTANTIATE_TEST_SUITE_P(Syntax, LifeRead,
    ::testing::Values(ReadCase { false, "#Life 1.05\n#D A glider\n#N\n#P -1 -1\n.*.\n..*\n***\n",
                          { { 0, -1 }, { 1, 0 }, { -1, 1 }, { 0, 1 }, { 1, 1 } } },
        // Two blocks, an empty row, rows before any #P at (0, 0), CRLF, blanks in #P.
        ReadCase { false, "#Life 1.05\r\n*\r\n\r\n.*\r\n#P   10   -20 \r\n**\r\n",
            { { 0, 0 }, { 1, 2 }, { 10, -20 }, { 11, -20 } } },
        ReadCase { false, "#Life 1.05\n#P 4611686018427387904 -4611686018427387904\n*\n",
            { { std::int64_t(1) << 62, -(std::int64_t(1) << 62) } } },
        ReadCase { false, "#Life 1.05\n#R 23/3\n#U unknown lines are ignored\n", {} },
        ReadCase { true, "#Life 1.06\n0 -1\n1 0\n-1 1\n0 1\n1 1\n",
            { { 0, -1 }, { 1, 0 }, { -1, 1 }, { 0, 1 }, { 1, 1 } } },
        ReadCase { true, "#Life 1.06\r\n\r\n  5\t7  \r\n   \r\n5 7\r\n#D comment\r\n+3 -0\r\n-2 -9",
            { { 5, 7 }, { 3, 0 }, { -2, -9 } } },
        ReadCase { true, "#Life 1.06\n", {} }),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(LifeRead, RulesAndComments)
{
    ReadPattern p = ReadPatternText(kRead105, "#Life 1.05\n#D first\n#C second\n#R 23/36\n#N\n");
    EXPECT_EQ(p.strRule, "B3/S23");
    EXPECT_EQ(p.nRuleLine, 5);
    EXPECT_EQ(p.info.comments, (std::vector<std::string> { "first", "second" }));
    // In the other order #R wins; its text is trimmed but not rewritten into B/S form.
    p = ReadPatternText(kRead105, "#Life 1.05\n#N\n#R  23/36 \n");
    EXPECT_EQ(p.strRule, "23/36");
    EXPECT_EQ(p.nRuleLine, 3);
    p = ReadPatternText(kRead106, "#Life 1.06\n#D about\n0 0\n");
    EXPECT_EQ(p.info.comments, (std::vector<std::string> { "about" }));
    EXPECT_EQ(p.strRule, "");
}

struct ErrorCase {
    bool v106;
    std::string text;
    std::string error;
};

class LifeErrors : public ::testing::TestWithParam<ErrorCase> { };

// The whole message must match, so a change of wording in a reader has to be made in the table
// too.
TEST_P(LifeErrors, NameTheLine)
{
    EXPECT_EQ(ReadError(GetParam().v106 ? kRead106 : kRead105, GetParam().text), GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(Faults, LifeErrors,
    ::testing::Values(
        ErrorCase { false, "", "line 1: not a Life 1.05 file: the first line must be \"#Life 1.05\"" },
        ErrorCase {
            false, "#Life 1.06\n", "line 1: not a Life 1.05 file: the first line must be \"#Life 1.05\"" },
        ErrorCase { false, "#Life 1.05\n#P 0 0\n.*.\n.O.\n",
            "line 4: column 2: 'O' is not a cell ('.' dead, '*' live)" },
        ErrorCase { false, "#Life 1.05\n#P 0\n", "line 2: the y of #P is not a whole number" },
        ErrorCase { false, "#Life 1.05\n#P 1 2 3\n", "line 2: unexpected text after \"#P x y\"" },
        ErrorCase { false, "#Life 1.05\n#P 4611686018427387905 0\n",
            "line 2: the x of #P 4611686018427387905 is out of range (beyond +-2^62)" },
        ErrorCase { false, "#Life 1.05\n#P -16000 0\n*\n#P 16000 5\n*\n",
            "line 5: pattern is 32001 x 6 cells, larger than 32000 x 32000" },
        ErrorCase { true, "0 0\n", "line 1: not a Life 1.06 file: the first line must be \"#Life 1.06\"" },
        ErrorCase { true, "#Life 1.06\n1 2\n\n3\n", "line 4: y is not a whole number" },
        ErrorCase { true, "#Life 1.06\n1 2 3\n", "line 2: unexpected text after \"x y\"" },
        ErrorCase { true, "#Life 1.06\n1,2\n", "line 2: expected \"x y\", two whole numbers" },
        ErrorCase { true, "#Life 1.06\nx y\n", "line 2: x is not a whole number" },
        ErrorCase { true, "#Life 1.06\n- 2\n", "line 2: x is not a whole number" },
        ErrorCase { true, "#Life 1.06\n0 99999999999999999999999\n",
            "line 2: y 99999999999999999999999 is out of range (beyond +-2^62)" },
        ErrorCase { true, "#Life 1.06\n0 -16000\n0 0\n0 16000\n1 1\n",
            "line 4: pattern is 2 x 32001 cells, larger than 32000 x 32000" },
        ErrorCase { true, "#Life 1.06\n-4611686018427387904 0\n4611686018427387904 0\n",
            "line 3: pattern is 9223372036854775809 x 1 cells, larger than 32000 x 32000" }),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(LifeRead, LimitIsInclusive)
{
    // Columns -5 to 4 and rows 0 to 9 make a box of exactly 10 x 10, which limit 10 accepts and
    // limit 9 refuses.
    auto read = [](int limit) {
        return [limit](CArchive& ar, const std::string& name) { return ReadLife106(ar, name, limit); };
    };
    EXPECT_EQ(ReadPatternText(read(10), "#Life 1.06\n-5 0\n4 9\n").width, 10);
    EXPECT_EQ(
        ReadError(read(9), "#Life 1.06\n-5 0\n4 9\n"), "line 3: pattern is 10 x 10 cells, larger than 9 x 9");
}

} // namespace
