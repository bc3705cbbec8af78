#include "GridFiles.h"

#include "DocumentFile.h"
#include "TextPicture.h"

#include <stdexcept>

namespace {

std::string Extension(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    const auto dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return "";
    std::string ext = path.substr(dot + 1);
    for (char& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

} // namespace

GridFileFormat GridFileFormatOf(const std::string& path, const std::string& format)
{
    const std::string name = format.empty() ? Extension(path) : format;
    if (name == "tsl")
        return GridFileFormat::Document;
    if (name == "txt")
        return GridFileFormat::TextPicture;
    if (!format.empty())
        throw std::invalid_argument(
            "unknown format '" + format + "': use tsl (a document) or txt (a text picture)");
    throw std::invalid_argument("cannot tell the format of '" + path
        + "' from its name: give format='tsl' (a document) or format='txt' (a text picture)");
}

std::unique_ptr<CCellGrid> LoadGridFile(
    const std::string& path, GridFileFormat format, const PictureOptions& options)
{
    auto grid = std::make_unique<CCellGrid>();
    switch (format) {
    case GridFileFormat::Document:
        LoadDocument(path, *grid);
        break;
    case GridFileFormat::TextPicture:
        if (options.life.empty() || options.life.size() > 2)
            throw std::invalid_argument("life must be one or two characters to read a picture");
        ImportPictureFile(path, *grid, options.lrMargin, options.tbMargin, options.life);
        break;
    }
    return grid;
}

void SaveGridFile(
    const std::string& path, const CCellGrid& grid, GridFileFormat format, const PictureOptions& options)
{
    switch (format) {
    case GridFileFormat::Document:
        SaveDocument(path, grid);
        break;
    case GridFileFormat::TextPicture:
        if (options.life.size() > 2 || options.space.size() > 2)
            throw std::invalid_argument("life and space must be up to two characters each");
        if (ExportPictureFile(path, grid, options.cutMargin, options.life, options.space)
            == ExportResult::NoData)
            throw std::invalid_argument(
                "No Data: cut_margin found no live cell, " + path + " was not written");
        break;
    }
}
