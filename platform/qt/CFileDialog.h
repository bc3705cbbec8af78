// The common file dialog in its Open and Save forms. Tests install a handler that answers
// in place of the user.
#pragma once

#include <QString>

#include <functional>

class QWidget;

class CFileDialog {
public:
    // bOpenFileDialog: the Open form, else Save As. filter in the dialog's own form, e.g.
    // "Tessarel Files (*.tsl)"; defaultExt without the dot, appended to a bare name on save.
    CFileDialog(bool bOpenFileDialog, const QString& defaultExt, const QString& fileName,
        const QString& filter, QWidget* parent);

    // The Open form takes only a file that exists, unless this is turned off before DoModal;
    // then a new name may be typed there as well.
    void SetFileMustExist(bool bMustExist) { m_bFileMustExist = bMustExist; }

    // true when the user chose a file (IDOK).
    bool DoModal();
    QString GetPathName() const { return m_strPathName; }

    using Handler = std::function<QString(bool bOpen, const QString& suggested)>;
    // The handler returns the chosen path, or an empty string for Cancel.
    static Handler SetHandler(Handler handler);

private:
    bool m_bOpenFileDialog;
    bool m_bFileMustExist = true;
    QString m_strDefExt;
    QString m_strFileName;
    QString m_strFilter;
    QWidget* m_pParent;
    QString m_strPathName;
};
