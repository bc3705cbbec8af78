#include "CCmdUI.h"

#include <QAction>

CCmdUI::CCmdUI(int nID, QAction* pAction)
    : m_nID(nID)
    , m_pAction(pAction)
{
}

void CCmdUI::Enable(bool bOn)
{
    m_bEnabled = bOn;
    if (m_pAction)
        m_pAction->setEnabled(bOn);
}

void CCmdUI::SetCheck(int nCheck)
{
    if (!m_pAction)
        return;
    // Checkable only while checked: styles draw an empty box for a checkable item that is not
    // checked, where an unchecked item should look like any other.
    if (nCheck) {
        m_pAction->setCheckable(true);
        m_pAction->setChecked(true);
    } else {
        m_pAction->setChecked(false);
        m_pAction->setCheckable(false);
    }
}

void CCmdUI::SetText(const char* text) { SetText(QString::fromLatin1(text)); }

void CCmdUI::SetText(const QString& text)
{
    if (m_pAction && m_pAction->text() != text)
        m_pAction->setText(text);
}
