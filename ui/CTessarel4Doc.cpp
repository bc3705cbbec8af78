/*
 * Connects the document's New, Open and Save to the grid, which belongs to the view, so the file
 * work first asks GetView() for it and handles its absence. ReadDocument and WriteDocument first
 * let a run's outstanding tick finish, then do small jobs directly and large ones on the view's
 * worker, turning exceptions into a reason for the user. The format and pattern info kept here
 * change only after the operation concerned has succeeded. SaveAs hands its chosen format to
 * WriteDocument through m_writeFormat.
 */
#include "CTessarel4Doc.h"

#include "CArchive.h"
#include "CCellGrid.h"
#include "CFileException.h"
#include "CPartialReadError.h"
#include "CTessarel4View.h"
#include "DocumentFile.h"
#include "GridFile.h"

#include <QFile>
#include <QFileInfo>

#include <cstdint>
#include <new>

namespace {
// Files and grids from these sizes on are read and written on the worker: they take long enough
// for the window to be seen to wait.
constexpr qint64 kWorkerFileBytes = 8 << 20;
// 4,194,304 cells: a 2048 x 2048 grid counts as large, a 2048 x 2047 one (4,192,256) does not.
constexpr std::int64_t kWorkerGridCells = 2048 * 2048;

bool IsLargeGrid(const CCellGrid& grid)
{
    // The width is widened before multiplying, so the product of two large sides cannot overflow
    // an int.
    return std::int64_t(grid.m_width) * grid.m_height >= kWorkerGridCells;
}

std::string LocalPath(const QString& path) { return QFile::encodeName(path).toStdString(); }
}

CTessarel4Doc::CTessarel4Doc() = default;
CTessarel4Doc::~CTessarel4Doc() = default;

// The cast is unchecked: the first view must be a CTessarel4View. Without a view the result is
// null, which callers test for.
CTessarel4View* CTessarel4Doc::GetView() const { return static_cast<CTessarel4View*>(GetFirstView()); }

bool CTessarel4Doc::OnNewDocument()
{
    if (!CDocument::OnNewDocument())
        return false;
    if (CTessarel4View* view = GetView()) {
        // The reset comes first because OnDocumentLoaded takes the grid as it then is for the
        // clean state.
        view->ResetGrid();
        view->OnDocumentLoaded();
    }
    m_info = {};
    m_fileFormat = {};
    return true;
}

bool CTessarel4Doc::OnOpenDocument(const QString& path, QString& message)
{
    if (!CDocument::OnOpenDocument(path, message))
        return false;
    if (CTessarel4View* view = GetView())
        view->OnDocumentLoaded();
    return true;
}

bool CTessarel4Doc::OnSaveDocument(const QString& path, QString& message)
{
    if (!CDocument::OnSaveDocument(path, message))
        return false;
    if (CTessarel4View* view = GetView())
        view->MarkClean();
    return true;
}

bool CTessarel4Doc::SaveAs(const QString& path, SaveFormat format, QString& message)
{
    // The format is set only while DoSave runs. Clearing it on success and failure alike keeps a
    // later plain Save from inheriting it, and a failed save leaves m_fileFormat as it was.
    m_writeFormat = format;
    const bool bSaved = DoSave(path, message);
    m_writeFormat.reset();
    if (bSaved)
        m_fileFormat = format;
    return bSaved;
}

void CTessarel4Doc::Serialize(CArchive& ar)
{
    CTessarel4View* view = GetView();
    if (!view)
        return;
    if (ar.IsStoring())
        WriteGrid(ar, *view->GetGrid());
    else
        ReadGrid(ar, *view->GetGrid());
}

bool CTessarel4Doc::ReadDocument(const QString& path, QString& reason)
{
    CTessarel4View* view = GetView();
    if (!view) {
        reason = QStringLiteral("There is no window to show the document in.");
        return false;
    }
    // A run's tick still on the worker ends first; the run goes on with the new grid afterwards.
    view->WaitForWork();
    const std::string local = LocalPath(path);
    try {
        OpenedFile opened;
        // Either size is enough: a tiny file opened over a 2048 x 2048 grid also goes to the
        // worker. A missing file has size 0, so it adds no reason to use the worker.
        if (QFileInfo(path).size() >= kWorkerFileBytes || IsLargeGrid(*view->GetGrid())) {
            // A reference to the owning pointer itself, so the reader can put another grid in its
            // place. The job may capture this function's locals by reference because RunOnWorker
            // returns only once the job is done.
            std::unique_ptr<CCellGrid>& grid = view->m_pGrid;
            view->RunOnWorker(
                QStringLiteral("Opening %1...").arg(QFileInfo(path).fileName()),
                [&local, &grid, &opened](CEvolvePoller&) { opened = OpenGridFile(local, grid, true); }, false);
        } else {
            opened = OpenGridFile(local, view->m_pGrid, true);
        }
        // Reached only when the whole file was read; after any exception the previous info and
        // format stay.
        m_info = std::move(opened.info);
        m_fileFormat = { opened.format, opened.bGzip };
        view->GridChanged(true);
        return true;
    } catch (const CPatternError& e) {
        // Content of no known format, or a fault in it: nothing was changed.
        reason = QString::fromLocal8Bit(e.what());
    } catch (const CPartialReadError& e) {
        // The read failed after cells had already changed, so the document is marked partial and
        // the counts and graph are renewed, although the result is still false.
        reason = QString::fromLocal8Bit(e.what());
        SetReadPartial();
        view->GridChanged(true);
    } catch (const CFileException& e) {
        reason = QString::fromLocal8Bit(e.what());
    } catch (const std::bad_alloc& e) {
        // CGridMemoryError names the size that did not get its memory.
        reason = QString::fromLocal8Bit(e.what());
        // A plain bad_alloc carries only its type name, which is replaced by readable text; any
        // more specific message is kept.
        if (reason == QLatin1String("std::bad_alloc"))
            reason = QStringLiteral("Not enough memory.");
    } catch (const std::runtime_error& e) {
        // Whatever else a reader reports must reach the user too, never escape into Qt.
        reason = QString::fromLocal8Bit(e.what());
    }
    return false;
}

bool CTessarel4Doc::WriteDocument(const QString& path, QString& reason)
{
    CTessarel4View* view = GetView();
    if (!view) {
        reason = QStringLiteral("There is no window holding a grid.");
        return false;
    }
    // Without this wait a tick could change cells while they are being written.
    view->WaitForWork();
    const std::string local = LocalPath(path);
    try {
        const CCellGrid& grid = *view->GetGrid();
        const PatternInfo& info = m_info;
        // Empty unless SaveAs is under way; the file's name then decides the format.
        const std::optional<SaveFormat> format = m_writeFormat;
        // Only the grid's size counts here, since the file at the path is about to be replaced.
        if (IsLargeGrid(grid)) {
            view->RunOnWorker(
                QStringLiteral("Saving %1...").arg(QFileInfo(path).fileName()),
                [&local, &grid, &info, format](CEvolvePoller&) { SaveGridFile(local, grid, info, format); },
                false);
        } else {
            SaveGridFile(local, grid, info, format);
        }
        return true;
    } catch (const CFileException& e) {
        reason = QString::fromLocal8Bit(e.what());
    } catch (const std::bad_alloc&) {
        reason = QStringLiteral("Not enough memory.");
    }
    return false;
}
