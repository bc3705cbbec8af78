// The common file dialog in its Open and Save forms. Tests install a handler that answers
// in place of the user.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

class CFileDialog {
public:
    // bOpenFileDialog: the Open form, else Save As. filter in the dialog's own form, e.g.
    // "Tessarel Files (*.tsl)", several separated by ";;" ("All Files (*)" always comes last);
    // defaultExt without the dot, appended to a bare name on save.
    CFileDialog(bool bOpenFileDialog, const QString& defaultExt, const QString& fileName,
        const QString& filter, QWidget* parent);

    // The Open form takes only a file that exists, unless this is turned off before DoModal;
    // then a new name may be typed there as well.
    void SetFileMustExist(bool bMustExist) { m_bFileMustExist = bMustExist; }

    // The filter shown first (0 the first of `filter`); after DoModal, the one the user chose,
    // or -1 for "All Files (*)".
    void SetFilterIndex(int nIndex) { m_nFilterIndex = nIndex; }
    int GetFilterIndex() const { return m_nFilterIndex; }

    // true when the user chose a file (IDOK).
    bool DoModal();
    QString GetPathName() const { return m_strPathName; }

    using Handler = std::function<QString(bool bOpen, const QString& suggested)>;
    // The handler returns the chosen path, or an empty string for Cancel.
    static Handler SetHandler(Handler handler);
    // A handler that also sees the filters offered ("All Files (*)" last) and may choose one
    // (nFilterIndex: as GetFilterIndex); it comes before the plain handler.
    using FilterHandler = std::function<QString(
        bool bOpen, const QString& suggested, const QStringList& filters, int& nFilterIndex)>;
    static FilterHandler SetFilterHandler(FilterHandler handler);

private:
    bool m_bOpenFileDialog;
    bool m_bFileMustExist = true;
    QString m_strDefExt;
    QString m_strFileName;
    QString m_strFilter;
    QWidget* m_pParent;
    QString m_strPathName;
    int m_nFilterIndex = 0;
};
