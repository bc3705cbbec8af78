// What the Export and Import dialogs share: the File field with its Reference button, which
// picks a path in the common file dialog (Open form, where a new name may also be typed), and
// the reading of the letter fields as the bytes written to and compared in a text picture.
#pragma once

#include "CDialogBase.h"

#include <string>

class CFileException;

class CExchangeDlg : public CDialogBase {
    Q_OBJECT

public:
    using CDialogBase::CDialogBase;

protected Q_SLOTS:
    void OnReference();

protected:
    // The File static, edit and Reference button, in template order.
    void AddFileControls();
    // A failure message: the fixed text `failed` alone on its first line, the reason below.
    void FileFailed(const QString& failed, const QString& reason);
    // The same for a file that could not be used; with the File field empty, the reason says
    // that no name was given and the field gets the focus.
    void FileFailed(const QString& failed, const CFileException& e);
    // The path to open, in the file system's encoding.
    std::string FilePath() const;
    // A letter field as the bytes of the picture (UTF-8).
    std::string Letters(int id) const;
};
