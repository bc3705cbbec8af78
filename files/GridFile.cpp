#include "GridFile.h"

#include "CGridMemoryError.h"
#include "CPartialReadError.h"

#include <new>

namespace {

bool ReadsInPlace(const CCellGrid& grid)
{
    return static_cast<std::int64_t>(grid.m_width) * grid.m_height > kGridCopyLimitCells;
}

OpenedFile Opened(LoadedPattern& loaded, std::unique_ptr<CCellGrid>& grid, std::unique_ptr<CCellGrid> read)
{
    grid = loaded.pGrid ? std::move(loaded.pGrid) : std::move(read);
    return { std::move(loaded.info), loaded.format, loaded.bGzip };
}

} // namespace

OpenedFile OpenGridFile(const std::string& path, std::unique_ptr<CCellGrid>& grid, bool bRegularOnly)
{
    bool touched = false;
    if (!ReadsInPlace(*grid)) {
        std::unique_ptr<CCellGrid> copy = grid->Clone();
        copy->m_density = grid->m_density; // reading keeps the density; Clone drops it
        LoadedPattern loaded = ReadPatternFileInto(path, *copy, touched, bRegularOnly);
        return Opened(loaded, grid, std::move(copy));
    }
    try {
        LoadedPattern loaded = ReadPatternFileInto(path, *grid, touched, bRegularOnly);
        return Opened(loaded, grid, std::move(grid));
    } catch (const CGridMemoryError&) {
        // The new size did not get its memory: the grid was left as it was.
        throw;
    } catch (const std::runtime_error& e) {
        // A file that cannot be opened, or a gzip stream that breaks off, has changed nothing
        // unless the document reader had begun.
        if (!touched)
            throw;
        throw CPartialReadError(e.what());
    } catch (const std::bad_alloc& e) {
        if (!touched)
            throw;
        const std::string what = e.what();
        throw CPartialReadError(what == "std::bad_alloc" ? "Not enough memory." : what);
    }
}

void SaveGridFile(
    const std::string& path, const CCellGrid& grid, const PatternInfo& info, std::optional<SaveFormat> format)
{
    WritePatternFile(path, grid, info, format ? *format : SaveFormatFromName(path).value_or(SaveFormat {}));
}
