// The document: the grid is its first view's; the document keeps what the file said besides
// the cells (the pattern's name, author and comments) and the format it came in. New resets the
// grid, Open reads a file into it and Save writes it out, in the format it was opened in unless
// Save As chose another.
#pragma once

#include "CDocument.h"
#include "PatternIO.h"

class CArchive;
class CTessarel4View;

class CTessarel4Doc : public CDocument {
public:
    CTessarel4Doc();
    ~CTessarel4Doc() override;

    bool OnNewDocument() override;
    // Both, when they succeed, also set the undo history's clean state.
    bool OnOpenDocument(const QString& path, QString& message) override;
    bool OnSaveDocument(const QString& path, QString& message) override;
    // Writes the grid to a storing archive, or reads a loading archive into it in place.
    void Serialize(CArchive& ar);

    CTessarel4View* GetView() const;

    // Name, author and comments of the pattern opened; written back by the formats that hold them.
    const PatternInfo& GetPatternInfo() const { return m_info; }
    // The format the document was opened in or last saved in (a new document: a .tsl document).
    SaveFormat GetFileFormat() const { return m_fileFormat; }
    // Writes the grid and the info to path in `format`; on success the document's path and
    // format become these. False with the message for the user otherwise, the old file kept.
    bool SaveAs(const QString& path, SaveFormat format, QString& message);

protected:
    // Reads the file into the grid through OpenGridFile (a copy for all but the largest
    // grids, so a file that fails half way leaves the grid as it was).
    bool ReadDocument(const QString& path, QString& reason) override;
    // Writes through a safe-replace file: on any failure the old file stays as it was.
    bool WriteDocument(const QString& path, QString& reason) override;

private:
    PatternInfo m_info;
    SaveFormat m_fileFormat;
    // The format SaveAs writes in; without one the file's name chooses (SaveGridFile).
    std::optional<SaveFormat> m_writeFormat;
};
