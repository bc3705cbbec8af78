#include "CCmdUI.h"

#include <QAction>

CCmdUI::CCmdUI(int nID, QAction* pAction)
    : m_nID(nID)
    , m_pAction(pAction)
{
}

void CCmdUI::Enable(bool bOn)
{
    if (m_pAction)
        m_pAction->setEnabled(bOn);
}

void CCmdUI::SetCheck(int nCheck)
{
    if (!m_pAction)
        return;
    if (nCheck && !m_pAction->isCheckable())
        m_pAction->setCheckable(true);
    if (m_pAction->isCheckable())
        m_pAction->setChecked(nCheck != 0);
}
