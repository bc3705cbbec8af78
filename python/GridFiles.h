// The module's one door to the file formats: tessarel.load and Grid.save come through here, so
// a new format is one more case in these two functions.
#pragma once

#include "CCellGrid.h"

#include <memory>
#include <string>

enum class GridFileFormat { Document, TextPicture };

struct PictureOptions {
    std::string life = "O";
    std::string space = ".";
    int lrMargin = 0;
    int tbMargin = 0;
    bool cutMargin = false;
};

// "tsl" and "txt"; an empty name picks the format from the file's extension (.tsl, .txt).
// Raises ValueError for a name or an extension it does not know.
GridFileFormat GridFileFormatOf(const std::string& path, const std::string& format);

// Throws CFileException, CGridMemoryError, std::invalid_argument (bad options).
std::unique_ptr<CCellGrid> LoadGridFile(
    const std::string& path, GridFileFormat format, const PictureOptions& options);
// Throws CFileException; std::invalid_argument for a cut_margin picture with no live cell.
void SaveGridFile(
    const std::string& path, const CCellGrid& grid, GridFileFormat format, const PictureOptions& options);
