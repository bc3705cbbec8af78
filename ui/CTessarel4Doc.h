// The document: no data of its own. It reaches the grid through its first view; New resets
// that grid, Open reads a file into it and Save writes it out.
#pragma once

#include "CDocument.h"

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

protected:
    // Reads the file into the grid through OpenGridFile (a copy for all but the largest
    // grids, so a file that fails half way leaves the grid as it was).
    bool ReadDocument(const QString& path, QString& reason) override;
    // Writes through a safe-replace file: on any failure the old file stays as it was.
    bool WriteDocument(const QString& path, QString& reason) override;
};
