#include "CTessarel4Doc.h"

#include "CArchive.h"
#include "CCellGrid.h"
#include "CFileException.h"
#include "CSaveFile.h"
#include "CTessarel4View.h"
#include "CommandIds.h"
#include "DocumentFile.h"

#include <QFile>

#include <new>

namespace {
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

bool CTessarel4Doc::OnCmdMsg(int nID)
{
    switch (nID) {
    case ID_FILE_SAVE:
        DoFileSave();
        return true;
    case ID_FILE_SAVE_AS:
        DoSave(QString());
        return true;
    default:
        return false;
    }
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
    try {
        std::unique_ptr<CCellGrid> grid;
        try {
            grid = view->GetGrid()->Clone();
        } catch (const std::bad_alloc&) {
            // No room for a second grid of this size: read in place as a last resort.
        }
        if (!grid) {
            LoadDocument(LocalPath(path), *view->GetGrid());
            return true;
        }
        // Clone leaves the density at 0; reading keeps the density the grid had.
        grid->m_density = view->GetGrid()->m_density;
        LoadDocument(LocalPath(path), *grid);
        view->SetGrid(std::move(grid));
        return true;
    } catch (const CFileException& e) {
        reason = QString::fromLocal8Bit(e.what());
    } catch (const std::bad_alloc& e) {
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
    try {
        CSaveFile file(LocalPath(path));
        CArchive ar(&file, CArchive::store);
        Serialize(ar);
        ar.Close();
        file.Commit();
        return true;
    } catch (const CFileException& e) {
        reason = QString::fromLocal8Bit(e.what());
    } catch (const std::bad_alloc&) {
        reason = QStringLiteral("Not enough memory.");
    }
    return false;
}
