/*
 * Fills a read-only form from a pattern's recorded details and its save format. The texts are put
 * into the controls during construction, and neither argument is kept. OnOK is not involved: the
 * single button goes straight to accept, because there is nothing to validate or apply.
 */
#include "CPatternInfoDlg.h"

#include "CommandIds.h"
#include "PatternIO.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringList>

namespace {

QLineEdit* ReadOnlyEdit(const QString& text)
{
    // Read-only rather than disabled, so the text can still be selected and copied.
    auto* edit = new QLineEdit(text);
    edit->setReadOnly(true);
    return edit;
}

} // namespace

CPatternInfoDlg::CPatternInfoDlg(const PatternInfo& info, SaveFormat format, QWidget* parent)
    : CDialogBase(IDD_PATTERN_INFO, QStringLiteral("Pattern Info"), 242, 164, parent)
{
    AddStatic(QStringLiteral("Name"), 7, 9, 35, 8);
    AddControl(ReadOnlyEdit(QString::fromStdString(info.name)), IDC_PATTERN_NAME, "IDC_PATTERN_NAME", 45, 7,
        190, 12);
    AddStatic(QStringLiteral("Author"), 7, 25, 35, 8);
    AddControl(ReadOnlyEdit(QString::fromStdString(info.author)), IDC_PATTERN_AUTHOR, "IDC_PATTERN_AUTHOR",
        45, 23, 190, 12);
    AddStatic(QStringLiteral("Format"), 7, 41, 35, 8);
    QString formatText = QString::fromLatin1(PatternFormatName(format.format));
    if (format.bGzip)
        formatText += QStringLiteral(", gzip-compressed");
    AddControl(ReadOnlyEdit(formatText), IDC_PATTERN_FORMAT, "IDC_PATTERN_FORMAT", 45, 39, 190, 12);
    AddStatic(QStringLiteral("Comments"), 7, 57, 60, 8);
    QStringList comments;
    for (const std::string& line : info.comments)
        comments << QString::fromStdString(line);
    auto* text = new QPlainTextEdit(comments.join(QLatin1Char('\n')));
    text->setReadOnly(true);
    // Each comment line stays one line on screen; long ones scroll sideways.
    text->setLineWrapMode(QPlainTextEdit::NoWrap);
    AddControl(text, IDC_PATTERN_COMMENTS, "IDC_PATTERN_COMMENTS", 7, 67, 228, 70);
    // Made by hand because AddOkCancel would add a Cancel button as well.
    auto* ok = AddControl(new QPushButton(QStringLiteral("OK")), IDOK, "IDOK", 185, 143, 50, 14);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    ok->setFocus(Qt::OtherFocusReason);
}
