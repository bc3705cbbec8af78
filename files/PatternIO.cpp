/*
 * Turns the bytes of a pattern file into a CCellGrid and back. A read from a file, memory or a
 * stream passes through ReadArchive, which strips gzip, and then ReadContent, which tells the
 * format from the first bytes and puts them back for the chosen reader. Documents and text
 * pictures fill a grid directly, while the exchange formats yield a ReadPattern that FinishPattern
 * checks and places. Writes of every kind meet in WritePattern, which stacks an archive on an
 * optional gzip stream and closes them in that order.
 */
#include "PatternIO.h"

#include "CArchive.h"
#include "CFile.h"
#include "CGridMemoryError.h"
#include "CGzipInStream.h"
#include "CGzipOutStream.h"
#include "CMemoryStream.h"
#include "CSaveFile.h"
#include "DocumentFile.h"
#include "GridCells.h"
#include "LifeFile.h"
#include "MacrocellFile.h"
#include "PatternText.h"
#include "PlaintextFile.h"
#include "RleFile.h"
#include "TextPicture.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>
#include <stdexcept>

namespace {

// Enough of a file's start to tell its format.
constexpr std::size_t kHeadBytes = 4096;
constexpr char kDocumentHeader[] = "Tessarel(Ver.4)";

using patterntext::EndsWithNoCase;
using patterntext::IsSpace;
using patterntext::Lowered;
using patterntext::Trimmed;

bool EndsWith(std::string_view s, std::string_view end)
{
    // The length is tested first because the subtraction would wrap around for a string shorter
    // than the ending.
    return s.size() >= end.size() && s.substr(s.size() - end.size()) == end;
}

// The name without a ".gz" ending, lower case: what its extension says.
std::string PlainName(const std::string& name)
{
    std::string lower = Lowered(name);
    if (EndsWith(lower, ".gz"))
        lower.resize(lower.size() - 3);
    return lower;
}

// A suffix's size "w" or "w*": false for anything else (a shift, no digits).
bool SuffixSide(std::string_view text, std::int64_t& size, bool& star)
{
    // "64*" gives size 64 with the star set; a lone "*" has no digits left and is refused.
    star = !text.empty() && text.back() == '*';
    if (star)
        text.remove_suffix(1);
    // Nine digits keep the value at or below 999999999, so the sum cannot overflow. A size of 0
    // passes here, because ParseSuffix has a message of its own for it.
    if (text.empty() || text.size() > 9)
        return false;
    size = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        size = size * 10 + (c - '0');
    }
    return true;
}

// The final size and topology asked for by a rule suffix or by the topology fields of a
// ReadPattern.
struct Bounded {
    Topology topology = Plain;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// Takes the trimmed text after the colon: "T64,48" gives a Torus 64 wide and 48 high. The checks
// go from the kind of grid to its sizes, so the message names the most specific reason.
Bounded ParseSuffix(std::string_view suffix, const std::string& name, int line)
{
    const std::string shown = ":" + std::string(suffix);
    const auto fail = [&](const std::string& why) {
        return CPatternError(name, line, "bounded grid \"" + shown + "\": " + why);
    };
    if (suffix.empty())
        throw fail("no grid after the colon");
    const char kind = static_cast<char>(std::toupper(static_cast<unsigned char>(suffix.front())));
    if (kind == 'C')
        throw fail("the cross-surface is a topology this program does not have");
    if (kind == 'S')
        throw fail("the sphere is a topology this program does not have");
    if (kind != 'T' && kind != 'P' && kind != 'K')
        throw fail("unknown kind of grid (T torus, P plain, K Klein bottle are known)");
    const std::string_view sizes = suffix.substr(1);
    // This comes before the sizes are parsed, since SuffixSide would refuse a sign as well and
    // "T64+1,64" would then be reported as malformed instead of shifted.
    if (sizes.find_first_of("+-") != std::string_view::npos)
        throw fail("a shifted grid is a topology this program does not have");
    const auto comma = sizes.find(',');
    std::int64_t w = 0, h = 0;
    bool starW = false, starH = false;
    // The test for a missing comma must stay first, because the substr calls rely on its position.
    // A second comma ends up in the height and fails there as a non-digit.
    if (comma == std::string_view::npos || !SuffixSide(sizes.substr(0, comma), w, starW)
        || !SuffixSide(sizes.substr(comma + 1), h, starH))
        throw fail("expected a width and a height, as in :T64,64");
    // The range check below would also catch 0, but with a less helpful message.
    if (w == 0 || h == 0)
        throw fail("a size of 0 is an unbounded strip, which this program does not have");
    if (w < CCellGrid::kMinSize || w > CCellGrid::kMaxSize || h < CCellGrid::kMinSize
        || h > CCellGrid::kMaxSize)
        throw fail("the size " + std::to_string(w) + " x " + std::to_string(h)
            + " is outside the 16..32000 of a grid");
    Bounded b;
    b.width = static_cast<std::int32_t>(w);
    b.height = static_cast<std::int32_t>(h);
    if (kind == 'K') {
        // Equal flags mean no star or two. "K64,48*" has only starH set and becomes KleinLR.
        if (starW == starH)
            throw fail("a Klein bottle needs the '*' on exactly one side, as in :K64,64*");
        // The '*' marks the pair of edges joined with a twist: on the height, the left and right
        // edges (our KleinLR); on the width, the top and bottom edges (our KleinUD).
        b.topology = starH ? KleinLR : KleinUD;
    } else {
        if (starW || starH)
            throw fail("only a Klein bottle (K) takes a '*'");
        b.topology = kind == 'T' ? Torus : Plain;
    }
    return b;
}

// The format's name in messages.
const char* FormatName(PatternFormat format)
{
    switch (format) {
    case PatternFormat::Document:
        return "Tessarel document";
    case PatternFormat::TextPicture:
        return "text picture";
    case PatternFormat::Rle:
        return "RLE";
    case PatternFormat::Macrocell:
        return "Macrocell";
    case PatternFormat::Life105:
        return "Life 1.05";
    case PatternFormat::Life106:
        return "Life 1.06";
    case PatternFormat::Plaintext:
        return "plaintext";
    }
    return "pattern";
}

// One of the readers that hand on a ReadPattern.
ReadPattern ReadExchange(CArchive& ar, const std::string& name, PatternFormat format)
{
    switch (format) {
    case PatternFormat::Macrocell:
        return ReadMacrocell(ar, name);
    case PatternFormat::Life105:
        return ReadLife105(ar, name);
    case PatternFormat::Life106:
        return ReadLife106(ar, name);
    case PatternFormat::Plaintext:
        return ReadPlaintext(ar, name);
    // ReadContent has already returned for documents and text pictures, so RLE is the one format
    // that arrives here.
    default:
        return ReadRle(ar, name);
    }
}

std::string ReadAll(CArchive& ar)
{
    std::string bytes;
    char buffer[1 << 16];
    for (std::size_t got; (got = ar.Read(buffer, sizeof buffer)) > 0;)
        bytes.append(buffer, got);
    return bytes;
}

// Where a document's cells go: a grid of its own, or one given by the caller, read in place.
struct DocumentTarget {
    CCellGrid* pInto = nullptr;
    bool* pTouched = nullptr; // set once the reader starts changing *pInto
};

// The decompressed content: its format found, then read.
LoadedPattern ReadContent(
    CArchive& ar, const std::string& name, const std::string* path, DocumentTarget target)
{
    // The loop goes on after short reads until the head is full or the content ends. DetectFormat
    // relies on this: a head shorter than kHeadBytes is the whole content.
    std::string head(kHeadBytes, '\0');
    std::size_t have = 0;
    for (std::size_t got; have < head.size() && (got = ar.Read(head.data() + have, head.size() - have)) > 0;)
        have += got;
    head.resize(have);
    // The chosen reader has to start at the first byte, so everything examined goes back.
    ar.Unread(head.data(), head.size());

    LoadedPattern loaded;
    const auto format = DetectFormat(head, name);
    if (!format) {
        // PlainName drops ".gz", so "a.tsl.gz" also goes on to the document reader here, even when
        // it is empty.
        if (!EndsWith(PlainName(name), ".tsl")) {
            if (head.empty())
                throw CPatternError(name, 0, "the file is empty");
            throw CPatternError(name, 0,
                "not a pattern file this program reads (a Tessarel document starts with \"Tessarel(Ver.4)\"; "
                "RLE, Macrocell, Life 1.05/1.06 and plaintext are read too)");
        }
        loaded.format = PatternFormat::Document;
    } else {
        loaded.format = *format;
    }
    switch (loaded.format) {
    case PatternFormat::Document:
        // The flag is set before ReadGrid runs, so an exception from halfway through still tells
        // the caller that its grid may have changed.
        if (target.pInto) {
            *target.pTouched = true;
            ReadGrid(ar, *target.pInto);
            return loaded;
        }
        loaded.pGrid = std::make_unique<CCellGrid>();
        ReadGrid(ar, *loaded.pGrid);
        return loaded;
    case PatternFormat::TextPicture:
        loaded.pGrid = std::make_unique<CCellGrid>();
        // path is set only for an uncompressed regular file, which can be read again by name;
        // otherwise the picture comes from what the archive still holds.
        if (path)
            ImportPictureFile(*path, *loaded.pGrid, 0, 0, "O");
        else
            ImportPicture(ReadAll(ar), *loaded.pGrid, 0, 0, "O");
        return loaded;
    case PatternFormat::Rle:
    case PatternFormat::Macrocell:
    case PatternFormat::Life105:
    case PatternFormat::Life106:
    case PatternFormat::Plaintext:
        break;
    }
    ReadPattern pattern = ReadExchange(ar, name, loaded.format);
    loaded.info = pattern.info;
    loaded.pGrid = FinishPattern(pattern, name);
    return loaded;
}

// Removes one gzip layer at most: gzip data inside gzip data reaches ReadContent as ordinary
// content.
LoadedPattern ReadArchive(
    CArchive& raw, const std::string& name, const std::string* path, DocumentTarget target = {})
{
    // Both bytes go back before the branch, because the gzip stream and the plain readers alike
    // need the content from its start. got may be less than 2 for a tiny file, so it is passed on
    // with the bytes.
    unsigned char magic[2];
    const std::size_t got = raw.Read(magic, sizeof magic);
    raw.Unread(magic, got);
    if (!IsGzip(magic, got))
        return ReadContent(raw, name, path, target);
    CGzipInStream gz(raw, name);
    CArchive ar(&gz, CArchive::load);
    // A text picture is read from the decompressed bytes, not from the file.
    LoadedPattern loaded = ReadContent(ar, name, nullptr, target);
    loaded.bGzip = true;
    return loaded;
}

} // namespace

// Rule, bounded grid and generation are checked before any cell is moved. Then the pattern's grid
// is either taken over whole or copied into a new one, and the rule flags and generation are set
// last on whichever grid resulted.
std::unique_ptr<CCellGrid> FinishPattern(ReadPattern& pattern, const std::string& name)
{
    // These views point into pattern.strRule, which must stay unchanged while they are in use.
    std::string_view rule = pattern.strRule;
    std::string_view suffix;
    // Kept apart from an empty suffix: "B3/S23:" has a colon with nothing after it and must reach
    // the error in ParseSuffix, not pass as a rule without a grid.
    bool hasSuffix = false;
    if (const auto colon = rule.find(':'); colon != std::string_view::npos) {
        suffix = Trimmed(rule.substr(colon + 1), IsSpace);
        rule = rule.substr(0, colon);
        hasSuffix = true;
    }
    rule = Trimmed(rule, IsSpace);
    // Looked for only after the split, because in a text that goes on with ":T64,64" this ending
    // is no longer at the end.
    if (EndsWithNoCase(rule, kRleStatesSuffix))
        rule.remove_suffix(kRleStatesSuffix.size());
    // The index is the number of live neighbours, so these flags are B3/S23, the rule that stays
    // when the text is blank.
    std::uint8_t born[9] = { 0, 0, 0, 1, 0, 0, 0, 0, 0 };
    std::uint8_t survive[9] = { 0, 0, 1, 1, 0, 0, 0, 0, 0 };
    std::string error;
    // The whole text is tested, not just the part before the colon: ":T64,64" still goes to
    // ParseRule, and only a wholly blank text keeps the default.
    if (!Trimmed(pattern.strRule, IsSpace).empty() && !ParseRule(rule, born, survive, error))
        throw CPatternError(name, pattern.nRuleLine, error);

    std::optional<Bounded> bounded;
    // A topology carried by the pattern wins over a suffix, which is then not parsed at all.
    if (pattern.nTopology >= 0 && pattern.nTopology < kTopologyCount)
        bounded
            = Bounded { static_cast<Topology>(pattern.nTopology), pattern.nGridWidth, pattern.nGridHeight };
    else if (hasSuffix)
        bounded = ParseSuffix(suffix, name, pattern.nRuleLine);
    if (pattern.generation < 0 || pattern.generation > INT32_MAX)
        throw CPatternError(name, 0,
            "generation " + std::to_string(pattern.generation)
                + " is past the 2147483647 this program counts to");

    std::unique_ptr<CCellGrid> grid;
    // Without a bounded grid the pattern's box simply becomes the grid, and its position in the
    // file is not used.
    if (!bounded) {
        grid = std::move(pattern.pGrid);
        grid->m_topology = Plain;
    } else {
        const std::int64_t w = bounded->width;
        const std::int64_t h = bounded->height;
        // An unpositioned 5 x 3 pattern on a 64 x 48 grid gets left -2 and top -1, so col0 is 32 -
        // 2 = 30 and row0 is 24 - 1 = 23. The declared width and height count here, not the
        // occupied rectangle, so a larger size in an RLE header shifts the cells.
        const std::int64_t left = pattern.bPositioned ? pattern.left : -(pattern.width / 2);
        const std::int64_t top = pattern.bPositioned ? pattern.top : -(pattern.height / 2);
        const std::int64_t col0 = left + w / 2;
        const std::int64_t row0 = top + h / 2;
        // Only the occupied cells have to fit; empty margins of the box may hang over the edge.
        // right and bottom are inclusive, hence the >= against w and h. A pattern with nothing in
        // it fits anywhere.
        const auto rect = OccupiedRect(*pattern.pGrid);
        if (rect
            && (col0 + rect->left < 0 || col0 + rect->right >= w || row0 + rect->top < 0
                || row0 + rect->bottom >= h)) {
            // The message points at whichever line asked for the grid.
            const int line = pattern.nTopology >= 0 ? pattern.nTopologyLine : pattern.nRuleLine;
            throw CPatternError(name, line,
                "the pattern (" + std::to_string(rect->Width()) + " x " + std::to_string(rect->Height())
                    + " cells from " + std::to_string(left + rect->left) + ","
                    + std::to_string(top + rect->top) + ") does not fit in its bounded grid of "
                    + std::to_string(w) + " x " + std::to_string(h) + " centred on 0,0");
        }
        // The pattern's grid can be reused only when its size matches and its cells need no shift,
        // as with an unpositioned 64 x 64 pattern on a 64 x 64 grid.
        if (pattern.pGrid->m_width == w && pattern.pGrid->m_height == h && col0 == 0 && row0 == 0) {
            grid = std::move(pattern.pGrid);
        } else {
            grid = std::make_unique<CCellGrid>();
            try {
                grid->Resize(static_cast<std::int32_t>(w), static_cast<std::int32_t>(h));
            } catch (const std::bad_alloc&) {
                throw CGridMemoryError(static_cast<std::int32_t>(w), static_cast<std::int32_t>(h));
            }
            // Only the occupied rectangle is copied below, so all other cells must be blank
            // beforehand.
            grid->Clear();
            if (rect) {
                // A column's cells lie next to each other in memory, so each one is copied in a
                // single run. The fit check above keeps every target column and row inside the new
                // grid.
                for (std::int32_t x = rect->left; x <= rect->right; ++x)
                    std::memcpy(grid->Column(static_cast<std::int32_t>(col0 + x)) + row0 + rect->top,
                        pattern.pGrid->Column(x) + rect->top, static_cast<std::size_t>(rect->Height()));
            }
            pattern.pGrid.reset();
        }
        grid->m_topology = bounded->topology;
    }
    std::copy(std::begin(born), std::end(born), grid->m_born);
    std::copy(std::begin(survive), std::end(survive), grid->m_survive);
    grid->SetGeneration(static_cast<std::int32_t>(pattern.generation));
    grid->m_density = 0.0;
    return grid;
}

// Fixed signatures are tried first, since "#Life 1.05" would otherwise count as a mere '#' line
// and "[M2]" would be refused by the line scan. The scan then collects hints until a line settles
// the matter or the head ends.
std::optional<PatternFormat> DetectFormat(std::string_view head, const std::string& name)
{
    if (head.substr(0, std::strlen(kDocumentHeader)) == kDocumentHeader)
        return PatternFormat::Document;
    const std::string_view first = Trimmed(head.substr(0, head.find('\n')), IsSpace);
    if (first.substr(0, 10) == "#Life 1.05")
        return PatternFormat::Life105;
    if (first.substr(0, 10) == "#Life 1.06")
        return PatternFormat::Life106;
    if (first.substr(0, 4) == "[M2]")
        return PatternFormat::Macrocell;
    // Only whole lines count: the last one may be cut where the head ends.
    const bool whole = head.size() < kHeadBytes;
    // hash records a '#' line, bang a sign of plaintext (a '!' line or a '*' cell), and picture a
    // row made only of '.', 'O' and '*'.
    bool hash = false, bang = false, picture = false;
    for (std::size_t start = 0; start < head.size();) {
        const auto end = head.find('\n', start);
        // A cut line could mislead: an "x = 3" header cut after the x would look like an unknown
        // line and have the file refused.
        if (end == std::string_view::npos && !whole)
            break;
        const std::string_view line
            = Trimmed(head.substr(start, end == std::string_view::npos ? head.npos : end - start), IsSpace);
        start = end == std::string_view::npos ? head.size() : end + 1;
        if (line.empty())
            continue;
        if (line.front() == '#') {
            hash = true;
            continue;
        }
        if (line.front() == '!') {
            bang = true;
            continue;
        }
        // "x = 3, y = 3" leaves "= 3, y = 3" after the x and settles on RLE at once. Once
        // plaintext has been recognised this test is skipped, and such a line ends in the refusal
        // below.
        if (!bang && (line.front() == 'x' || line.front() == 'X')) {
            const std::string_view rest = Trimmed(line.substr(1), IsSpace);
            if (!rest.empty() && rest.front() == '=')
                return PatternFormat::Rle;
        }
        // Cell rows after a '#' line are not accepted and lead to the refusal.
        if (!hash && line.find_first_not_of(".O*") == std::string_view::npos) {
            picture = true;
            // '*' is live in plaintext only; a text picture has 'O'.
            bang |= line.find('*') != std::string_view::npos;
            continue;
        }
        return std::nullopt;
    }
    // The order of these tests matters: a sign of plaintext outweighs plain rows, and rows
    // outweigh '#' lines.
    if (bang)
        return PatternFormat::Plaintext;
    if (picture)
        return EndsWith(PlainName(name), ".cells") ? PatternFormat::Plaintext : PatternFormat::TextPicture;
    // '#' lines and no header yet: the RLE reader names what is missing.
    if (hash)
        return PatternFormat::Rle;
    return std::nullopt;
}

LoadedPattern ReadPatternFile(const std::string& path)
{
    CFile file(path, CFile::modeRead);
    CArchive ar(&file, CArchive::load);
    // A pipe can be read only once, so the path is passed on just for a regular file.
    return ReadArchive(ar, path, file.IsRegularFile() ? &path : nullptr);
}

LoadedPattern ReadPatternFileInto(
    const std::string& path, CCellGrid& into, bool& bIntoTouched, bool bRegularOnly)
{
    // Reset before the file is opened, so that a failed open reports an untouched grid.
    bIntoTouched = false;
    CFile file(path, bRegularOnly ? CFile::modeRead | CFile::modeRegularOnly : CFile::modeRead);
    CArchive ar(&file, CArchive::load);
    return ReadArchive(ar, path, file.IsRegularFile() ? &path : nullptr, { &into, &bIntoTouched });
}

LoadedPattern ReadPatternBytes(std::string_view bytes, const std::string& name)
{
    CMemoryStream in(bytes);
    CArchive ar(&in, CArchive::load);
    return ReadArchive(ar, name, nullptr);
}

LoadedPattern ReadPatternStream(CByteStream& in, const std::string& name)
{
    CArchive ar(&in, CArchive::load);
    return ReadArchive(ar, name, nullptr);
}

// "Glider.RLE.gz" is lowered, loses ".gz" and sets bGzip, and what remains ends in ".rle". A name
// ending only in ".gz" gives nullopt.
std::optional<SaveFormat> SaveFormatFromName(const std::string& path)
{
    std::string lower = Lowered(path);
    SaveFormat format;
    if (EndsWith(lower, ".gz")) {
        format.bGzip = true;
        lower.resize(lower.size() - 3);
    }
    if (EndsWith(lower, ".tsl"))
        format.format = PatternFormat::Document;
    else if (EndsWith(lower, ".rle"))
        format.format = PatternFormat::Rle;
    else if (EndsWith(lower, ".cells"))
        format.format = PatternFormat::Plaintext;
    else if (EndsWith(lower, ".mc"))
        format.format = PatternFormat::Macrocell;
    else
        return std::nullopt;
    return format;
}

// Unlike file names, these words must match exactly, in lower case.
std::optional<PatternFormat> FormatFromWord(std::string_view word)
{
    if (word == "tsl")
        return PatternFormat::Document;
    if (word == "rle")
        return PatternFormat::Rle;
    if (word == "cells")
        return PatternFormat::Plaintext;
    if (word == "mc")
        return PatternFormat::Macrocell;
    return std::nullopt;
}

const char* PatternFormatName(PatternFormat format) { return FormatName(format); }

// Has to agree with the switch in WritePattern: a format allowed here without a case there would
// be written as nothing, with no error.
bool CanWriteFormat(PatternFormat format)
{
    return format == PatternFormat::Document || format == PatternFormat::Rle
        || format == PatternFormat::Plaintext || format == PatternFormat::Macrocell;
}

std::string FormatLoss(const CCellGrid& grid, PatternFormat format)
{
    switch (format) {
    case PatternFormat::Plaintext: {
        // Plaintext always loses the rule, size, topology and generation, so this answer is never
        // empty; a loss of walls goes in front of it, joined by "; ".
        const std::string walls = PlaintextLoss(grid);
        return (walls.empty() ? "" : walls + "; ")
            + "the rule, the grid's size and topology and the generation are not kept";
    }
    case PatternFormat::Macrocell:
        return MacrocellLoss(grid);
    default:
        return {};
    }
}

void WritePattern(CByteStream& out, const CCellGrid& grid, const PatternInfo& info, SaveFormat format,
    const std::string& name)
{
    // Refused before any stream is set up, so nothing has reached out when this throws.
    if (!CanWriteFormat(format.format))
        throw std::invalid_argument(std::string("cannot write the ") + FormatName(format.format) + " format");
    // Declared before the archive, which keeps a pointer to it, so that it is destroyed after the
    // archive.
    std::optional<CGzipOutStream> gz;
    CByteStream* target = &out;
    if (format.bGzip)
        target = &gz.emplace(out, name);
    CArchive ar(target, CArchive::store);
    switch (format.format) {
    case PatternFormat::Document:
        WriteGrid(ar, grid);
        break;
    case PatternFormat::Rle:
        WriteRle(ar, grid, info);
        break;
    case PatternFormat::Plaintext:
        WritePlaintext(ar, grid, info);
        break;
    case PatternFormat::Macrocell:
        WriteMacrocell(ar, grid, info);
        break;
    default:
        break;
    }
    // The archive feeds the gzip stream, so it is closed before that stream is finished; bytes
    // handed over later would come after the end of the compressed data.
    ar.Close();
    if (gz)
        gz->Finish();
}

void WritePatternFile(
    const std::string& path, const CCellGrid& grid, const PatternInfo& info, SaveFormat format)
{
    CSaveFile file(path);
    WritePattern(file, grid, info, format, path);
    // Reached only when WritePattern has returned normally; an exception leaves the save
    // uncommitted.
    file.Commit();
}

std::string WritePatternBytes(const CCellGrid& grid, const PatternInfo& info, PatternFormat format)
{
    CMemoryStream out;
    WritePattern(out, grid, info, SaveFormat { format, false }, "the clipboard");
    return out.Data();
}
