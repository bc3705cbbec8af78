// The module's one door to the file formats: tessarel.load and Grid.save come through here, onto
// the same OpenGridFile and SaveGridFile as the window and tessarel-cli.
#pragma once

#include "CCellGrid.h"
#include "PatternIO.h"

#include <memory>
#include <optional>
#include <string>

struct PictureOptions {
    std::string life = "O";
    std::string space = ".";
    int lrMargin = 0;
    int tbMargin = 0;
    bool cutMargin = false;
};

// What a path and a format word ask for: a text picture ("txt", or a .txt name without a word),
// else a pattern file, in the format of the word ("tsl", "rle", "cells", "mc") or, without one,
// found by content when read and by the name when written (a document for other names).
struct ModuleFileFormat {
    bool bPicture = false;
    std::optional<SaveFormat> save;
};
// Throws std::invalid_argument for a word it does not know.
ModuleFileFormat ModuleFileFormatOf(const std::string& path, const std::string& format);

// Throws CPatternError, CFileException, CGridMemoryError, std::invalid_argument (bad options).
std::unique_ptr<CCellGrid> LoadGridFile(
    const std::string& path, const ModuleFileFormat& format, const PictureOptions& options);
// Throws CFileException; std::invalid_argument for a cut_margin picture with no live cell.
void SaveGridFile(const std::string& path, const CCellGrid& grid, const ModuleFileFormat& format,
    const PictureOptions& options);
