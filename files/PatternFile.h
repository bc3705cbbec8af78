// What the exchange formats (RLE, Macrocell, Life 1.05/1.06, plaintext) share: the formats, the
// information a pattern file carries besides its cells, the error that names the file and the line,
// and the rule notation.
#pragma once

#include "CCellGrid.h"

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

enum class PatternFormat { Document, TextPicture, Rle, Macrocell, Life105, Life106, Plaintext };

// Name, author and comment lines of a pattern file; kept with the document while it is open and
// written back by the formats that hold them.
struct PatternInfo {
    std::string name;
    std::string author;
    std::vector<std::string> comments;
    bool operator==(const PatternInfo&) const = default;
};

// Bad content. what() reads "FILE: line N: FAULT" ("FILE: FAULT" when line is 0).
class CPatternError : public std::runtime_error {
public:
    CPatternError(const std::string& file, int line, const std::string& fault);

    std::string m_strFile;
    int m_nLine;
    std::string m_strFault;
};

// Reads an outer-totalistic birth/survival rule: "B3/S23", "b3/s23", "B36/S23", "B2/S", "B/S",
// and the survival-first "23/3". Returns false and leaves the flags alone for anything else, with
// error naming the rule (Generations, non-totalistic letters, neighbourhood suffixes, names).
bool ParseRule(std::string_view text, std::uint8_t born[9], std::uint8_t survive[9], std::string& error);
// "B3/S23" form of the flags, digits ascending.
std::string RuleString(const std::uint8_t born[9], const std::uint8_t survive[9]);
// The bounded-grid suffix of a rule that names a grid of that size and topology: ":P64,48",
// ":T64,48", ":K64,48*" (KleinLR) or ":K64*,48" (KleinUD); empty for the cylinders and Moebius
// strips, which no suffix names.
std::string RuleGridSuffix(std::int32_t width, std::int32_t height, Topology topology);

// The topology whose keyword (PLAIN, TORUS, ... as a document writes them) is `keyword` in upper
// or lower case, or -1 when none is.
int TopologyFromAnyCase(std::string_view keyword);
// The keywords in the order of their values, joined by ", ": "PLAIN, PILLERLR, ..., KLEINUD".
std::string TopologyKeywordList();

// What a reader of an exchange format hands on before the pattern is put on its final grid: the
// pattern's bounding box as a grid of its own (at least 16 x 16, the cells at its top-left corner),
// where that box lies in the file's coordinates, and the rule as written (a bounded-grid suffix such
// as ":T64,64" included; empty means B3/S23). Placing it (FinishPattern in PatternIO.h) applies
// the rule and the suffix, and so the final size, topology and position.
struct ReadPattern {
    std::unique_ptr<CCellGrid> pGrid;
    std::int64_t left = 0; // file coordinates of pGrid's cell (0, 0)
    std::int64_t top = 0;
    // The pattern's box inside pGrid, from its (0, 0): the live cells' box, or for RLE the size its
    // header gives where that is larger (other programs centre a pattern by it); 0 x 0 when
    // nothing lives.
    std::int64_t width = 0;
    std::int64_t height = 0;
    bool bPositioned = false; // the file says where the pattern lies (#P, #CXRLE Pos=, coordinates)
    std::string strRule;
    int nRuleLine = 0; // the line the rule came from, for messages
    std::int64_t generation = 0;
    PatternInfo info;
    // A topology that no rule suffix names (the cylinders and Moebius strips), from our own
    // comment line in RLE: the grid's topology and size, placed as a suffix's grid is. -1: none.
    int nTopology = -1;
    std::int32_t nGridWidth = 0;
    std::int32_t nGridHeight = 0;
    int nTopologyLine = 0;
};
