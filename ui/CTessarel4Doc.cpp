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
constexpr std::int64_t kWorkerGridCells = 2048 * 2048;

bool IsLargeGrid(const CCellGrid& grid)
{
    return std::int64_t(grid.m_width) * grid.m_height >= kWorkerGridCells;
}

std::string LocalPath(const QString& path) { return QFile::encodeName(path).toStdString(); }
}

CTessarel4Doc::CTessarel4Doc() = default;
CTessarel4Doc::~CTessarel4Doc() = default;

CTessarel4View* CTessarel4Doc::GetView() const { return static_cast<CTessarel4View*>(GetFirstView()); }

bool CTessarel4Doc::OnNewDocument()
{
    if (!CDocument::OnNewDocument())
        return false;
    if (CTessarel4View* view = GetView())
        view->ResetGrid();
    return true;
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
        if (QFileInfo(path).size() >= kWorkerFileBytes || IsLargeGrid(*view->GetGrid())) {
            std::unique_ptr<CCellGrid>& grid = view->m_pGrid;
            view->RunOnWorker(
                QStringLiteral("Opening %1...").arg(QFileInfo(path).fileName()),
                [&local, &grid](CEvolvePoller&) { OpenGridFile(local, grid); }, false);
        } else {
            OpenGridFile(local, view->m_pGrid);
        }
        view->GridChanged(true);
        return true;
    } catch (const CPartialReadError& e) {
        reason = QString::fromLocal8Bit(e.what());
        SetReadPartial();
        view->GridChanged(true);
    } catch (const CFileException& e) {
        reason = QString::fromLocal8Bit(e.what());
    } catch (const std::bad_alloc& e) {
        // CGridMemoryError names the size that did not get its memory.
        reason = QString::fromLocal8Bit(e.what());
        if (reason == QLatin1String("std::bad_alloc"))
            reason = QStringLiteral("Not enough memory.");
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
    view->WaitForWork();
    const std::string local = LocalPath(path);
    try {
        const CCellGrid& grid = *view->GetGrid();
        if (IsLargeGrid(grid)) {
            view->RunOnWorker(
                QStringLiteral("Saving %1...").arg(QFileInfo(path).fileName()),
                [&local, &grid](CEvolvePoller&) { SaveGridFile(local, grid); }, false);
        } else {
            SaveGridFile(local, grid);
        }
        return true;
    } catch (const CFileException& e) {
        reason = QString::fromLocal8Bit(e.what());
    } catch (const std::bad_alloc&) {
        reason = QStringLiteral("Not enough memory.");
    }
    return false;
}
