/*
 * Gives Qt dialogs a resource-style interface: controls are placed in dialog units and reached by
 * number. Register stores the number as the property "id" on the control, and GetDlgItem finds it
 * there; the text, integer and check functions all go through that lookup. Controls must therefore
 * be registered before their values are set or read. The DDX functions check a field, and on
 * failure report it through FailField and return false.
 */
#include "CDialogBase.h"

#include "CGridMemoryError.h"
#include "CommandIds.h"

#include "AfxMessageBox.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <climits>
#include <cstdlib>

namespace {

// The framework's integer exchange: blanks around a signed decimal number are allowed, anything
// else is not a number. A number too large for 32 bits is kept saturated so that the range check
// refuses it.
bool ParseInt(const QString& text, long long& value)
{
    const QByteArray bytes = text.trimmed().toLatin1();
    if (bytes.isEmpty())
        return false;
    char* end = nullptr;
    value = std::strtoll(bytes.constData(), &end, 10);
    // The whole text must have been used up, so "12a" is refused; the second test refuses text in
    // which no digit was read.
    return end && *end == '\0' && end != bytes.constData();
}

} // namespace

CDialogBase::CDialogBase(int templateId, const QString& caption, int widthDu, int heightDu, QWidget* parent)
    : QDialog(parent)
    , m_nTemplateId(templateId)
{
    setWindowTitle(caption);
    setModal(true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // The size is worked out from the dialog's font at this moment; a font set later does not
    // resize the dialog.
    setFixedSize(MapDialogRect(0, 0, widthDu, heightDu).size());
}

int CDialogBase::DoModal() { return exec() == QDialog::Accepted ? IDOK : IDCANCEL; }

QRect CDialogBase::MapDialogRect(int x, int y, int w, int h) const
{
    // Dialog units: a quarter of the font's average character width across, an eighth of its
    // height down.
    const QFontMetrics fm(font());
    // Adding 26, half of the 52 letters, rounds the average to the nearest pixel: a width of 340
    // gives 366 / 52 = 7, where plain division would give 6.
    const int baseX
        = (fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) + 26)
        / 52;
    const int baseY = fm.height();
    return QRect(x * baseX / 4, y * baseY / 8, w * baseX / 4, h * baseY / 8);
}

void CDialogBase::Register(QWidget* control, int id, const char* name, int x, int y, int w, int h)
{
    // The parent comes first, so that the control takes on the dialog's font before its size hint
    // is read below.
    control->setParent(this);
    control->setProperty("id", id);
    if (name)
        control->setObjectName(QString::fromLatin1(name));
    QRect rect = MapDialogRect(x, y, w, h);
    // The templates were measured for a narrower face; a label, check box or radio button may
    // grow to the right to show its whole text (none of them has a neighbour that close).
    if ((qobject_cast<QLabel*>(control) || qobject_cast<QCheckBox*>(control)
            || qobject_cast<QRadioButton*>(control))
        && control->sizeHint().width() > rect.width())
        rect.setWidth(control->sizeHint().width());
    control->setGeometry(rect);
}

QWidget* CDialogBase::AddStatic(const QString& text, int x, int y, int w, int h)
{
    return AddControl(new QLabel(text), IDC_STATIC, nullptr, x, y, w, h);
}

QWidget* CDialogBase::AddGroupBox(const QString& text, int x, int y, int w, int h)
{
    auto* box = AddControl(new QGroupBox(text), IDC_STATIC, nullptr, x, y, w, h);
    box->setFocusPolicy(Qt::NoFocus);
    return box;
}

void CDialogBase::AddOkCancel(int okX, int okY, int cancelX, int cancelY, int w, int h)
{
    auto* ok = AddControl(new QPushButton(QStringLiteral("OK")), IDOK, "IDOK", okX, okY, w, h);
    ok->setDefault(true);
    auto* cancel
        = AddControl(new QPushButton(QStringLiteral("Cancel")), IDCANCEL, "IDCANCEL", cancelX, cancelY, w, h);
    connect(ok, &QPushButton::clicked, this, &CDialogBase::OnOK);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

QWidget* CDialogBase::GetDlgItem(int id) const
{
    // Labels and group boxes share this id, so it names no single control.
    if (id == IDC_STATIC)
        return nullptr;
    const auto children = findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget* child : children) {
        const QVariant v = child->property("id");
        // A child without the property is skipped by the validity test; otherwise its missing
        // value would read as 0 and match id 0.
        if (v.isValid() && v.toInt() == id)
            return child;
    }
    return nullptr;
}

QString CDialogBase::GetDlgItemText(int id) const
{
    if (auto* edit = qobject_cast<QLineEdit*>(GetDlgItem(id)))
        return edit->text();
    if (auto* button = qobject_cast<QAbstractButton*>(GetDlgItem(id)))
        return button->text();
    return QString();
}

void CDialogBase::SetDlgItemText(int id, const QString& text)
{
    // Only line edits are written, though GetDlgItemText also reads the text of buttons; for other
    // controls or an unknown id nothing happens.
    if (auto* edit = qobject_cast<QLineEdit*>(GetDlgItem(id)))
        edit->setText(text);
}

int CDialogBase::GetDlgItemInt(int id) const
{
    long long value = 0;
    // Bad or too large input gives 0, the same as a typed 0. Where the difference matters,
    // DDX_TextInt reports it.
    if (!ParseInt(GetDlgItemText(id), value) || value < INT_MIN || value > INT_MAX)
        return 0;
    return static_cast<int>(value);
}

void CDialogBase::SetDlgItemInt(int id, int value) { SetDlgItemText(id, QString::number(value)); }

bool CDialogBase::IsDlgButtonChecked(int id) const
{
    auto* button = qobject_cast<QAbstractButton*>(GetDlgItem(id));
    return button && button->isChecked();
}

void CDialogBase::CheckDlgButton(int id, bool checked)
{
    if (auto* button = qobject_cast<QAbstractButton*>(GetDlgItem(id)))
        button->setChecked(checked);
}

bool CDialogBase::DDX_TextInt(int id, int& value, int minValue, int maxValue)
{
    long long parsed = 0;
    if (!ParseInt(GetDlgItemText(id), parsed) || parsed < minValue || parsed > maxValue) {
        FailField(
            id, QStringLiteral("Please enter an integer between %1 and %2.").arg(minValue).arg(maxValue));
        return false;
    }
    // Written only after the checks, so the caller's value is untouched when the field is refused.
    value = static_cast<int>(parsed);
    return true;
}

bool CDialogBase::DDX_TextMaxChars(int id, QString& value, int maxChars)
{
    const QString text = GetDlgItemText(id);
    // QString counts UTF-16 units, so a character outside the basic plane counts as two.
    if (text.size() > maxChars) {
        FailField(id, QStringLiteral("Please enter no more than %1 characters.").arg(maxChars));
        return false;
    }
    value = text;
    return true;
}

void CDialogBase::FailField(int id, const QString& message)
{
    // The message comes before the focus change, so that the field is focused and its text
    // selected, ready for retyping, once the message has been shown.
    MessageBox(message);
    if (QWidget* field = GetDlgItem(id)) {
        field->setFocus(Qt::OtherFocusReason);
        if (auto* edit = qobject_cast<QLineEdit*>(field))
            edit->selectAll();
    }
}

void CDialogBase::MessageBox(const QString& text) { AfxMessageBox(text); }

void CDialogBase::OnOK() { accept(); }

QString CDialogBase::NotEnoughMemory(long long width, long long height)
{
    QString text = QString::fromStdString(GridMemoryMessage(width, height));
    // The message is put at the start of a sentence, hence the capital; the test keeps text[0]
    // from being used on an empty string.
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text + QStringLiteral(". The grid is unchanged.");
}
