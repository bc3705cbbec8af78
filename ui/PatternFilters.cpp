/*
 * Builds the filter strings for the open and save dialogs from two tables and finds the save
 * filter that fits a format. The save string and SaveFilters() come from the same table in the
 * same order, so one index serves both.
 */
#include "PatternFilters.h"

#include <QStringList>

namespace {

const char* const kOpenFilters[] = {
    "All patterns (*.tsl *.rle *.mc *.lif *.life *.cells *.gz)",
    "Tessarel Files (*.tsl *.tsl.gz)",
    "RLE (*.rle *.rle.gz)",
    "Macrocell (*.mc *.mc.gz)",
    "Life 1.05/1.06 (*.lif *.life *.lif.gz *.life.gz)",
    "Plaintext (*.cells *.cells.gz)",
};

// The order matters: SaveFilterIndex returns a position in this table, and entry 0 is its
// fallback.
const SaveFilter kSaveFilters[] = {
    { "Tessarel Files (*.tsl)", { PatternFormat::Document, false }, ".tsl" },
    { "RLE (*.rle)", { PatternFormat::Rle, false }, ".rle" },
    { "Macrocell (*.mc)", { PatternFormat::Macrocell, false }, ".mc" },
    { "Plaintext (*.cells)", { PatternFormat::Plaintext, false }, ".cells" },
    { "RLE, gzip-compressed (*.rle.gz)", { PatternFormat::Rle, true }, ".rle.gz" },
    { "Macrocell, gzip-compressed (*.mc.gz)", { PatternFormat::Macrocell, true }, ".mc.gz" },
};

} // namespace

QString OpenPatternFilters()
{
    QStringList filters;
    for (const char* filter : kOpenFilters)
        filters << QString::fromLatin1(filter);
    return filters.join(QStringLiteral(";;"));
}

std::span<const SaveFilter> SaveFilters() { return kSaveFilters; }

QString SaveFilterString()
{
    QStringList filters;
    for (const SaveFilter& filter : kSaveFilters)
        filters << QString::fromLatin1(filter.text);
    return filters.join(QStringLiteral(";;"));
}

int SaveFilterIndex(SaveFormat format)
{
    // Life 1.05/1.06 hold cells and a rule: RLE keeps both. A text picture came from a drawing.
    if (!CanWriteFormat(format.format))
        format = { format.format == PatternFormat::TextPicture ? PatternFormat::Document : PatternFormat::Rle,
            format.bGzip };
    // The first pass wants format and compression to match, the second drops the compression.
    // Gzipped Plaintext has no filter of its own, so it fails the first pass and gets index 3 in
    // the second.
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < int(std::size(kSaveFilters)); ++i) {
            if (kSaveFilters[i].format == format)
                return i;
        }
        format.bGzip = false;
    }
    return 0;
}
