#include "CShortcutsDlg.h"

#include "CommandIds.h"
#include "CommandTable.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QKeySequence>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

CShortcutsDlg::CShortcutsDlg(QWidget* parent)
    : QDialog(parent)
    , m_table(new QTableWidget(this))
{
    setObjectName(QStringLiteral("ShortcutsBox"));
    setWindowTitle(QStringLiteral("Keyboard Shortcuts"));
    const std::vector<ShortcutInfo> shortcuts = KeyboardShortcuts();
    m_table->setObjectName(QStringLiteral("Shortcuts"));
    m_table->setColumnCount(2);
    m_table->setRowCount(static_cast<int>(shortcuts.size()));
    m_table->setHorizontalHeaderLabels({ QStringLiteral("Command"), QStringLiteral("Keys") });
    m_table->verticalHeader()->hide();
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    for (int row = 0; row < m_table->rowCount(); ++row) {
        const ShortcutInfo& info = shortcuts[static_cast<std::size_t>(row)];
        QStringList keys;
        for (const QKeySequence& key : QKeySequence::listFromString(QString::fromLatin1(info.keys)))
            keys << key.toString(QKeySequence::NativeText);
        m_table->setItem(row, 0, new QTableWidgetItem(QString::fromStdString(info.command)));
        m_table->setItem(row, 1, new QTableWidgetItem(keys.join(QStringLiteral(", "))));
    }
    m_table->resizeColumnsToContents();
    m_table->horizontalHeader()->setStretchLastSection(true);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("IDOK"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_table);
    layout->addWidget(buttons);
    resize(420, 360);
}

int CShortcutsDlg::DoModal() { return exec() == QDialog::Accepted ? IDOK : IDCANCEL; }
