// Common ground of the program's modal dialogs: controls placed from the template's dialog
// units, found by their resource number, and the framework's data exchange with validation
// (an integer field within a range, a text field of limited length).
//
// A failed validation tells the user which values are allowed, puts the focus back on the
// field and reports false; the caller then leaves the dialog open and applies nothing.
#pragma once

#include <QDialog>
#include <QString>

class QWidget;

class CDialogBase : public QDialog {
    Q_OBJECT

public:
    CDialogBase(int templateId, const QString& caption, int widthDu, int heightDu, QWidget* parent);

    int TemplateId() const { return m_nTemplateId; }
    // Runs the dialog modally: IDOK when OK passed, IDCANCEL for Cancel, Escape or the close box.
    int DoModal();
    // The control with that resource number, or null (IDC_STATIC controls are not found).
    QWidget* GetDlgItem(int id) const;

    QString GetDlgItemText(int id) const;
    void SetDlgItemText(int id, const QString& text);
    // Signed. Text that is not a whole number reads as 0.
    int GetDlgItemInt(int id) const;
    void SetDlgItemInt(int id, int value);
    bool IsDlgButtonChecked(int id) const;
    void CheckDlgButton(int id, bool checked);

    // What the user is told when a grid of that size (clamped as Resize clamps) cannot get its
    // memory and the grid has been left as it was.
    static QString NotEnoughMemory(long long width, long long height);

protected:
    // Gives a control its resource number (the "id" property) and name, places it at the
    // template's position and size in dialog units, and returns it.
    template <typename Control>
    Control* AddControl(Control* control, int id, const char* name, int x, int y, int w, int h)
    {
        Register(control, id, name, x, y, w, h);
        return control;
    }
    QWidget* AddStatic(const QString& text, int x, int y, int w, int h);
    QWidget* AddGroupBox(const QString& text, int x, int y, int w, int h);
    // The default OK button and Cancel; OK runs OnOK, Cancel and Escape reject the dialog.
    void AddOkCancel(int okX, int okY, int cancelX, int cancelY, int w, int h);

    // Dialog data exchange in the save direction. Each reports false after telling the user.
    bool DDX_TextInt(int id, int& value, int minValue, int maxValue);
    bool DDX_TextMaxChars(int id, QString& value, int maxChars);
    // Tells the user, puts the focus on the field and selects its text.
    void FailField(int id, const QString& message);

    void MessageBox(const QString& text);

protected Q_SLOTS:
    // Validates, applies and ends the dialog with accept(); stays open on failure.
    virtual void OnOK();

private:
    void Register(QWidget* control, int id, const char* name, int x, int y, int w, int h);
    QRect MapDialogRect(int x, int y, int w, int h) const;

    int m_nTemplateId;
};
