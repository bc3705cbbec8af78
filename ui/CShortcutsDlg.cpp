/*
 * Fills a two-column table once, in the constructor, and leaves it unchanged afterwards. A first
 * pass over Menus() records which menu holds each command id, and a second pass over Commands()
 * adds a row for each command with a shortcut, using that record for the menu prefix. The fixed
 * gestures of the view follow as the last rows. Rows() reads the text back from the table's own
 * cells, so it returns what the user sees.
 */
#include "CShortcutsDlg.h"

#include "CommandIds.h"
#include "CommandTable.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QKeySequence>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <map>

namespace {

// The view's own keys and gestures: not commands, so not in the table.
const char* const kViewGestures[][2] = {
    { "Pan a tenth of the window", "Left, Right, Up, Down" },
    { "Scroll a tenth of the grid (a window's height when zoomed out past 2 pixels a cell)", "PgUp, PgDown" },
    { "Zoom about the pointer", "Mouse wheel" },
    { "Pan", "Middle button drag" },
};

// "&Zoom In\tCtrl++" as "Zoom In".
QString PlainText(const char* text)
{
    // The tab and the key text after it are cut off first. A doubled ampersand stands for a
    // literal one, so it is parked as \x01 while the single mnemonic marks are removed: "&Cut &&
    // Paste" gives "Cut & Paste".
    QString plain = QString::fromLatin1(text).section(QLatin1Char('\t'), 0, 0);
    plain.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    plain.remove(QLatin1Char('&'));
    plain.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    return plain;
}

} // namespace

CShortcutsDlg::CShortcutsDlg(QWidget* parent)
    : QDialog(parent)
    , m_table(new QTableWidget(this))
{
    setObjectName(QStringLiteral("ShortcutsBox"));
    setWindowTitle(QStringLiteral("Keyboard Shortcuts"));
    m_table->setObjectName(QStringLiteral("Shortcuts"));
    m_table->setColumnCount(2);
    m_table->setHorizontalHeaderLabels({ QStringLiteral("Command"), QStringLiteral("Keys") });
    m_table->verticalHeader()->hide();
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);

    // emplace keeps the first entry for an id, so a command found in several menus is listed under
    // the earliest one.
    std::map<int, QString> menuOf;
    for (const MenuInfo& menu : Menus()) {
        for (int id : menu.items)
            menuOf.emplace(id, PlainText(menu.title));
    }
    const auto add = [this](const QString& what, const QString& keys) {
        const int row = m_table->rowCount();
        m_table->insertRow(row);
        m_table->setItem(row, 0, new QTableWidgetItem(what));
        m_table->setItem(row, 1, new QTableWidgetItem(keys));
    };
    // Rows keep the order of Commands(); the menu found for a command only supplies its prefix.
    for (const CommandInfo& info : Commands()) {
        if (!info.shortcut)
            continue;
        // One shortcut string can hold several sequences separated by "; ", and each is spelled
        // the platform's way: "Ctrl+Z; Alt+Backspace" gives two keys joined by a comma.
        QStringList keys;
        for (const QKeySequence& key : QKeySequence::listFromString(QString::fromLatin1(info.shortcut)))
            keys << key.toString(QKeySequence::NativeText);
        // A command that is in no menu still gets its row, with the bare name.
        const auto menu = menuOf.find(info.id);
        const QString name = PlainText(info.text);
        add(menu == menuOf.end() ? name : menu->second + QStringLiteral(" > ") + name,
            keys.join(QStringLiteral(", ")));
    }
    for (const auto& gesture : kViewGestures)
        add(QString::fromLatin1(gesture[0]), QString::fromLatin1(gesture[1]));
    // Column widths are measured from the contents, so this comes after the last row is added.
    m_table->resizeColumnsToContents();
    m_table->horizontalHeader()->setStretchLastSection(true);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("IDOK"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_table);
    layout->addWidget(buttons);
    resize(460, 420);
}

// Closing with Escape or the window's close button rejects the dialog, which gives IDCANCEL.
int CShortcutsDlg::DoModal() { return exec() == QDialog::Accepted ? IDOK : IDCANCEL; }

QStringList CShortcutsDlg::Rows() const
{
    QStringList rows;
    // item() returns null for a cell never set; the add helper fills both columns of each row, so
    // neither call here needs a check.
    for (int row = 0; row < m_table->rowCount(); ++row)
        rows << m_table->item(row, 0)->text() + QLatin1Char('\t') + m_table->item(row, 1)->text();
    return rows;
}
