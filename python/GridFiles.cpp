/*
 * Decides which kind of file a path and format word mean, then loads or saves a grid accordingly.
 * ModuleFileFormatOf makes the choice, and its result steers both LoadGridFile and SaveGridFile to
 * either the text picture or the pattern file routines. Picture options are checked only on the
 * picture branch.
 */
#include "GridFiles.h"

#include "GridFile.h"
#include "TextPicture.h"

#include <stdexcept>

namespace {

bool EndsWithTxt(const std::string& path)
{
    if (path.size() < 4)
        return false;
    std::string ext = path.substr(path.size() - 4);
    for (char& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".txt";
}

} // namespace

ModuleFileFormat ModuleFileFormatOf(const std::string& path, const std::string& format)
{
    ModuleFileFormat f;
    // An explicit word outranks the name: "rle" with a path ending in .txt selects a pattern file,
    // not a picture.
    if (format.empty()) {
        f.bPicture = EndsWithTxt(path);
        return f;
    }
    if (format == "txt") {
        f.bPicture = true;
        return f;
    }
    const auto word = FormatFromWord(format);
    if (!word)
        throw std::invalid_argument(
            "unknown format '" + format + "': use tsl, rle, cells, mc or txt (a text picture)");
    // Starts from what the name yields and replaces only the format, so the other settings found
    // from the name are kept.
    SaveFormat save = SaveFormatFromName(path).value_or(SaveFormat {});
    save.format = *word;
    f.save = save;
    return f;
}

std::unique_ptr<CCellGrid> LoadGridFile(
    const std::string& path, const ModuleFileFormat& format, const PictureOptions& options)
{
    auto grid = std::make_unique<CCellGrid>();
    if (!format.bPicture) {
        OpenGridFile(path, grid);
        return grid;
    }
    // An empty life is refused here, though saving accepts one. The size counts bytes, not
    // characters beyond ASCII.
    if (options.life.empty() || options.life.size() > 2)
        throw std::invalid_argument("life must be one or two characters to read a picture");
    ImportPictureFile(path, *grid, options.lrMargin, options.tbMargin, options.life);
    return grid;
}

void SaveGridFile(const std::string& path, const CCellGrid& grid, const ModuleFileFormat& format,
    const PictureOptions& options)
{
    if (!format.bPicture) {
        SaveGridFile(path, grid, PatternInfo {}, format.save);
        return;
    }
    if (options.life.size() > 2 || options.space.size() > 2)
        throw std::invalid_argument("life and space must be up to two characters each");
    // A NoData result becomes an exception, so the caller cannot mistake it for a finished save.
    if (ExportPictureFile(path, grid, options.cutMargin, options.life, options.space) == ExportResult::NoData)
        throw std::invalid_argument("No Data: cut_margin found no live cell, " + path + " was not written");
}
