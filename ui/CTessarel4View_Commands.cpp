// The view's commands, their enabling and checking, and the run timer.
#include "CTessarel4View.h"

#include "CCmdUI.h"
#include "CommandIds.h"

bool CTessarel4View::OnCmdMsg(int nID)
{
    switch (nID) {
    default:
        return false;
    }
}

bool CTessarel4View::OnUpdateCmdUI(int nID, CCmdUI& cmdUI)
{
    (void)cmdUI;
    switch (nID) {
    default:
        return false;
    }
}

void CTessarel4View::OnTimer(int)
{
}
