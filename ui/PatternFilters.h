// The file dialogs' filters for the pattern formats: File Open offers every format the readers
// know, Save As those the writers know, each filter with the format it stands for.
#pragma once

#include "PatternIO.h"

#include <QString>

#include <span>

struct SaveFilter {
    const char* text; // "RLE (*.rle)"
    SaveFormat format;
    const char* ext; // appended to a name without an extension, dot included
};

// "All patterns (...)" first, then one filter per format, in CFileDialog's ";;" form.
QString OpenPatternFilters();
std::span<const SaveFilter> SaveFilters();
// SaveFilters() in CFileDialog's form.
QString SaveFilterString();
// The filter of the format, else the one of its uncompressed form; for a format nothing writes
// (Life 1.05/1.06, a text picture) the format to offer instead.
int SaveFilterIndex(SaveFormat format);
