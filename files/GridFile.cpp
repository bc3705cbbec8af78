#include "GridFile.h"

#include "CArchive.h"
#include "CFile.h"
#include "CFileException.h"
#include "CGridMemoryError.h"
#include "CPartialReadError.h"
#include "DocumentFile.h"

#include <new>

namespace {

bool ReadsInPlace(const CCellGrid& grid)
{
    return static_cast<std::int64_t>(grid.m_width) * grid.m_height > kGridCopyLimitCells;
}

} // namespace

void OpenGridFile(const std::string& path, std::unique_ptr<CCellGrid>& grid)
{
    if (!ReadsInPlace(*grid)) {
        std::unique_ptr<CCellGrid> copy = grid->Clone();
        copy->m_density = grid->m_density; // reading keeps the density; Clone drops it
        LoadDocument(path, *copy);
        grid = std::move(copy);
        return;
    }
    // A file that cannot be opened has changed nothing yet.
    CFile file(path, CFile::modeRead);
    try {
        CArchive ar(&file, CArchive::load);
        ReadGrid(ar, *grid);
        ar.Close();
        file.Close();
    } catch (const CGridMemoryError&) {
        // The new size did not get its memory: the grid was left as it was.
        throw;
    } catch (const CFileException& e) {
        throw CPartialReadError(e.what());
    } catch (const std::bad_alloc& e) {
        const std::string what = e.what();
        throw CPartialReadError(what == "std::bad_alloc" ? "Not enough memory." : what);
    }
}

void SaveGridFile(const std::string& path, const CCellGrid& grid) { SaveDocument(path, grid); }
