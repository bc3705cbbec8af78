// A document cut off at every byte position loads without a crash, and as the tolerant reader
// says: every line that is there is applied (a cut line as far as it goes), cells described by
// the runs that are there take their states, and every other cell keeps what it held before.
#include "CCellGrid.h"
#include "DocumentText.h"
#include "RandomGrid.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

// The grid that a file is opened over: content everywhere, other settings than the file's.
std::unique_ptr<CCellGrid> Before()
{
    std::mt19937 rng(99);
    auto grid = std::make_unique<CCellGrid>();
    RandomizeCells(*grid, rng);
    grid->m_topology = MobiusUD;
    SetRule(*grid, "B2/S7");
    grid->SetGeneration(-4);
    return grid;
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == '\n') {
            lines.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    return lines;
}

// Cells described by the well-formed run text as far as it goes: a letter alone is one cell, a
// cut count counts what is left of it.
std::int64_t CellsCovered(const std::string& runs)
{
    std::int64_t cells = 0;
    for (std::size_t i = 0; i < runs.size();) {
        std::size_t j = i + 1;
        std::int64_t count = 0;
        while (j < runs.size() && std::isdigit(static_cast<unsigned char>(runs[j])))
            count = count * 10 + (runs[j++] - '0');
        cells += count > 0 ? count : 1;
        i = j;
    }
    return cells;
}

// What reading the first `length` bytes of `full` (written from `source`) into a copy of
// `before` must give.
std::unique_ptr<CCellGrid> Expected(
    const CCellGrid& before, const CCellGrid& source, const std::string& full, std::size_t length)
{
    auto grid = CopyGrid(before);
    const std::string cut = full.substr(0, length);
    if (cut.empty())
        return grid;
    const std::vector<std::string> lines = Lines(cut);
    // A cut right after a line feed leaves an empty last "line" that the archive never returns.
    const std::size_t present = cut.back() == '\n' ? lines.size() - 1 : lines.size();
    if (present >= 2) {
        int w = 16, h = 16;
        std::sscanf(lines[1].c_str(), "%d %d", &w, &h);
        grid->Resize(w, h);
    }
    if (present >= 3 && TopologyFromKeyword(lines[2].c_str()) >= 0)
        grid->m_topology = static_cast<Topology>(TopologyFromKeyword(lines[2].c_str()));
    for (int r = 0; r < 2; ++r) {
        if (present < std::size_t(4 + r))
            break;
        std::uint8_t* flags = r == 0 ? grid->m_born : grid->m_survive;
        for (int i = 0; i < 9; ++i)
            flags[i] = i < int(lines[3 + r].size()) && lines[3 + r][i] == '1';
    }
    if (present >= 6) {
        int generation = 0;
        std::sscanf(lines[5].c_str(), "%d", &generation);
        grid->SetGeneration(generation);
    }
    std::string runs;
    for (std::size_t i = 6; i < present; ++i)
        runs += lines[i];
    const std::int64_t covered = CellsCovered(runs);
    for (std::int64_t k = 0; k < covered; ++k) {
        const int x = int(k % source.m_width);
        const int y = int(k / source.m_width);
        grid->SetCell(x, y, source.GetCell(x, y));
    }
    return grid;
}

struct Source {
    const char* name;
    int width, height;
    Topology topology;
};

// Small enough for every cut, large enough for several cell lines; one grows the grid and one
// shrinks it, so that both kept and new cells are seen.
const Source kSources[] = {
    { "Larger", 90, 70, KleinLR },
    { "Smaller", 50, 40, Torus },
};

class TruncatedDocument : public testing::TestWithParam<Source> { };

TEST_P(TruncatedDocument, EveryCutLoadsWhatItHolds)
{
    const Source s = GetParam();
    std::mt19937 rng(3);
    const auto source = MakeRandomGrid(rng, ShapeParams(s.width, s.height, s.topology));
    source->SetGeneration(123456);
    const std::string full = WriteToString(*source);
    ASSERT_GT(Lines(full).size(), 8u) << "the cells should span several lines";
    const auto before = Before();

    for (std::size_t length = 0; length <= full.size(); ++length) {
        auto grid = CopyGrid(*before);
        ReadFromString(full.substr(0, length), *grid);
        const std::string difference = GridDifference(*Expected(*before, *source, full, length), *grid);
        ASSERT_TRUE(difference.empty())
            << "cut after " << length << " of " << full.size() << " bytes: " << difference;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, TruncatedDocument, testing::ValuesIn(kSources),
    [](const testing::TestParamInfo<Source>& info) { return std::string(info.param.name); });

} // namespace
