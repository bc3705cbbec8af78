// Reading any pattern file this program knows into a grid, and writing a grid in a chosen format:
// what the window (Open, Save, the clipboard) and tessarel-cli call.
//
// The format is found from the content, after gzip data (magic bytes 1f 8b) are decompressed:
// "Tessarel(Ver.4)" a document, "#Life 1.05"/"#Life 1.06", "[M2]" Macrocell, an RLE header
// "x = ..." after '#' lines, '!' comment lines or lines of '.', 'O', '*' plaintext; the name
// decides only between a text picture and plaintext (".cells" plaintext, anything else a text
// picture) when the content has no '!' line and no '*'. Anything else is refused, except that a file named
// ".tsl" keeps the document reader's tolerance of a damaged first line.
#pragma once

#include "CByteStream.h"
#include "CCellGrid.h"
#include "PatternFile.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

// Places a reader's pattern on its final grid and gives it the rule, topology and generation.
// The rule text is ParseRule's notation (a "-tessarel5" ending of the multi-state form dropped)
// with an optional bounded-grid suffix: ":Tw,h" Torus, ":Pw,h" Plain, ":Kw,h*" KleinLR, ":Kw*,h"
// KleinUD, or our topology line's grid instead. Such a grid is centred on (0, 0): file cell
// (x, y) goes to column x + floor(w / 2), row y + floor(h / 2); the pattern's top-left corner is
// its position when the file gives one, else (-floor(width / 2), -floor(height / 2)). Without
// either the grid is pattern.pGrid (the pattern's box, at least 16 x 16), Plain. Throws
// CPatternError naming name and the rule's line for a rule this program does not run, a suffix
// it has no topology for (shifted torus, cross-surface C, sphere S, a zero size, a size outside
// 16..32000), a pattern that does not fit its bounded grid and a generation past 2^31 - 1;
// CGridMemoryError. pattern.pGrid is taken.
std::unique_ptr<CCellGrid> FinishPattern(ReadPattern& pattern, const std::string& name);

// The format of content starting with head (the first few kilobytes, decompressed), or nullopt.
std::optional<PatternFormat> DetectFormat(std::string_view head, const std::string& name);

struct LoadedPattern {
    std::unique_ptr<CCellGrid> pGrid;
    PatternInfo info;
    PatternFormat format = PatternFormat::Document;
    bool bGzip = false; // the file was gzip data
};

// Reads any file this program knows. Throws CPatternError (the file, the line, the fault; also for
// a file of no known format), CFileException (cannot open or read), CGridMemoryError. Nothing but
// the returned pattern is made; a failure changes nothing.
LoadedPattern ReadPatternFile(const std::string& path);
// The same, except that a document (gzip-compressed or not) is read into `into` as the document
// reader reads, in place and not cleared first, and the result's pGrid is then null. bIntoTouched
// tells, also after a failure, whether the reader had begun to change `into`. bRegularOnly refuses
// anything but a regular file at once (CFile::modeRegularOnly).
LoadedPattern ReadPatternFileInto(
    const std::string& path, CCellGrid& into, bool& bIntoTouched, bool bRegularOnly = false);
// The same over bytes in memory (the clipboard); name is what messages call them and what decides
// between a text picture and plaintext.
LoadedPattern ReadPatternBytes(std::string_view bytes, const std::string& name);
// The same over a stream read once (standard input).
LoadedPattern ReadPatternStream(CByteStream& in, const std::string& name);

struct SaveFormat {
    PatternFormat format = PatternFormat::Document;
    bool bGzip = false;
    bool operator==(const SaveFormat&) const = default;
};

// The format a file name asks for: ".tsl", ".rle", ".cells", ".mc", each also with ".gz" after it
// (case ignored); nullopt for any other name.
std::optional<SaveFormat> SaveFormatFromName(const std::string& path);
// The format of a word of tessarel-cli's --format: tsl, rle, cells, mc; nullopt for others.
std::optional<PatternFormat> FormatFromWord(std::string_view word);
// Whether WritePattern can write the format (Document, Rle, Plaintext, Macrocell).
bool CanWriteFormat(PatternFormat format);
// What writing the grid in the format would lose of it, as a sentence for the user (walls in a
// two-state format, the rule and topology where the format has none), or empty.
std::string FormatLoss(const CCellGrid& grid, PatternFormat format);

// Writes the grid with the info (name, author, comments where the format holds them) to out,
// gzip-compressed when asked; name is out's name for messages. Throws std::invalid_argument for a
// format that cannot be written; stream failures propagate.
void WritePattern(CByteStream& out, const CCellGrid& grid, const PatternInfo& info, SaveFormat format,
    const std::string& name);
// The same into path through CSaveFile: the old file survives any failure. Throws CFileException.
void WritePatternFile(
    const std::string& path, const CCellGrid& grid, const PatternInfo& info, SaveFormat format);
// The text of the grid in the format, uncompressed (the clipboard).
std::string WritePatternBytes(const CCellGrid& grid, const PatternInfo& info, PatternFormat format);
