#include "CTessarel4Doc.h"

#include "CArchive.h"
#include "CCellGrid.h"
#include "CFile.h"
#include "CFileException.h"
#include "CGridMemoryError.h"
#include "CSaveFile.h"
#include "CTessarel4View.h"
#include "CommandIds.h"
#include "DocumentFile.h"

#include <QFile>

#include <cstdint>
#include <new>

namespace {
constexpr std::int64_t kCopyLimitCells = 4096 * 4096;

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
    bool bInPlace = false;
    try {
        CFile file(LocalPath(path), CFile::modeRead | CFile::modeRegularOnly);
        CArchive ar(&file, CArchive::load);
        CCellGrid& live = *view->GetGrid();
        // A grid up to kCopyLimitCells is read into a copy that replaces it only once the whole
        // file was read, so a read error half-way leaves it as it was. Larger ones are read in
        // place: a copy would double the memory of the biggest grids. Either way a size that
        // cannot get its memory leaves the grid unchanged.
        std::unique_ptr<CCellGrid> copy;
        if (static_cast<std::int64_t>(live.m_width) * live.m_height <= kCopyLimitCells) {
            copy = live.Clone();
            copy->m_density = live.m_density; // reading keeps the density; Clone drops it
        }
        bInPlace = !copy;
        ReadGrid(ar, copy ? *copy : live);
        ar.Close();
        file.Close();
        if (copy)
            view->SetGrid(std::move(copy));
        return true;
    } catch (const CFileException& e) {
        reason = QString::fromLocal8Bit(e.what());
        // Read in place, the grid may already hold part of the file.
        if (bInPlace)
            SetReadPartial();
    } catch (const CGridMemoryError& e) {
        // The new size did not get its memory: the grid was left as it was.
        reason = QString::fromLocal8Bit(e.what());
    } catch (const std::bad_alloc& e) {
        reason = QString::fromLocal8Bit(e.what());
        if (reason == QLatin1String("std::bad_alloc"))
            reason = QStringLiteral("Not enough memory.");
        if (bInPlace)
            SetReadPartial();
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
