// The selection, the clipboard and the floating paste: the Edit menu's commands, the selection
// drawn with the mouse and the overlay painted over the cells. The cell operations themselves
// are engine/RectOps; the clipboard's text is files/ClipboardText.
#include "CTessarel4View.h"

#include "AfxMessageBox.h"
#include "CCellGrid.h"
#include "CCmdUI.h"
#include "CMainFrame.h"
#include "CRandomInputDlg.h"
#include "ClipboardText.h"
#include "CommandIds.h"
#include "CommandTable.h"
#include "PatternFile.h"

#include <QClipboard>
#include <QCursor>
#include <QGuiApplication>
#include <QMimeData>
#include <QPainter>

#include <new>
#include <string>

namespace {

// Patterns up to this many cells are drawn from a picture of one pixel a cell; larger ones show
// their outline only.
constexpr std::int64_t kPastePictureCells = std::int64_t(1) << 24;

const QColor kSelectionColor(0, 170, 255);
const QColor kPasteOutlineColor(255, 140, 0);
// An alpha of 170 out of 255 lets a third of the cell below show through. The outline colours
// above are opaque.
const QColor kPasteLiveColor(255, 140, 0, 170);
const QColor kPasteWallColor(210, 210, 210, 170);
// Over the whole paste in Copy mode, whose Empty cells empty the cells below.
const QColor kPasteCopyWash(0, 0, 0, 80);

CellRect RectAt(QPoint topLeft, const CellPattern& pattern)
{
    // CellRect's right and bottom are the last cells inside it, hence the minus one: a pattern 3
    // wide at x = 5 covers columns 5 to 7. The result may reach beyond the grid.
    return CellRect { topLeft.x(), topLeft.y(), topLeft.x() + pattern.width - 1,
        topLeft.y() + pattern.height - 1 };
}

CellRect WholeGrid(const CCellGrid& grid) { return CellRect { 0, 0, grid.m_width - 1, grid.m_height - 1 }; }

QString SizeText(const CellRect& rect)
{
    return QStringLiteral("%1 x %2").arg(rect.Width()).arg(rect.Height());
}

// "3 cells fell out of the grid and were cut".
QString CutText(std::int64_t cut, const char* verb)
{
    // The count picks both the noun and the final verb: 1 with "fell" gives "1 cell fell out of
    // the grid and was cut".
    return QStringLiteral("%1 %2 %3 out of the grid and %4 cut")
        .arg(cut)
        .arg(cut == 1 ? QStringLiteral("cell") : QStringLiteral("cells"))
        .arg(QString::fromLatin1(verb))
        .arg(cut == 1 ? QStringLiteral("was") : QStringLiteral("were"));
}

QImage PastePicture(const CellPattern& pattern)
{
    // The width is widened before the multiplication, since the product of two large ints could
    // overflow. A pattern of 4096 x 4096 is exactly at the limit and still gets a picture.
    if (std::int64_t(pattern.width) * pattern.height > kPastePictureCells)
        return {};
    QImage picture(pattern.width, pattern.height, QImage::Format_ARGB32_Premultiplied);
    // QImage reports a failed allocation as a null image. The null result is passed on, and
    // DrawOverlay then draws the outline without cells.
    if (picture.isNull())
        return {};
    // The image format holds premultiplied colours, so each channel is scaled by the alpha once
    // here: the live colour's red of 255 becomes 170.
    const QRgb live = qPremultiply(kPasteLiveColor.rgba());
    const QRgb wall = qPremultiply(kPasteWallColor.rgba());
    for (int y = 0; y < pattern.height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < pattern.width; ++x) {
            const CellState state = pattern.At(x, y);
            // Zero is fully transparent, so an Empty cell shows what lies below it. Any state
            // other than Empty and Wall takes the live colour.
            line[x] = state == Empty ? 0 : state == Wall ? wall : live;
        }
    }
    return picture;
}

void Repaint(CTessarel4View& view)
{
    view.Invalidate(false);
    // The counts, the panes, the settlement watch and the zoomed-out summary follow the cells.
    view.GridChanged();
}

} // namespace

void CTessarel4View::ShowMessage(const QString& text)
{
    if (CMainFrame* frame = GetParentFrame())
        frame->SetPaneText(0, text);
}

// ---- The selection

void CTessarel4View::ShowSelection()
{
    if (!m_selection) {
        ShowMessage(QStringLiteral("Ready"));
        return;
    }
    const CellRect& r = *m_selection;
    ShowMessage(QStringLiteral("Selection %1 cells from (%2, %3) to (%4, %5)")
                    .arg(SizeText(r))
                    .arg(r.left)
                    .arg(r.top)
                    .arg(r.right)
                    .arg(r.bottom));
}

void CTessarel4View::SetSelection(std::optional<CellRect> selection)
{
    // The old area has to be taken before m_selection changes; afterwards nothing would tell
    // RedrawOverlay where the previous outline is to be wiped.
    const QRect before = OverlayRect();
    m_selection = selection;
    RedrawOverlay(before);
    ShowSelection();
}

void CTessarel4View::BeginSelection(QPoint cell)
{
    // A job the window waits for (a large open) may be changing the grid's size.
    if (IsWorkBlocking())
        return;
    // Cells beyond the grid's edge select up to the edge.
    m_ptSelectAnchor = QPoint(
        std::clamp(cell.x(), 0, m_pGrid->m_width - 1), std::clamp(cell.y(), 0, m_pGrid->m_height - 1));
    // The mouse handler extends the selection only while this flag is set. The call below makes
    // the first selection, a single cell, because the anchor and the pointer clamp to the same
    // place.
    m_bSelecting = true;
    ExtendSelection(cell);
    if (CMainFrame* frame = GetParentFrame())
        frame->UpdateCommandUI();
}

void CTessarel4View::ExtendSelection(QPoint cell)
{
    if (IsWorkBlocking())
        return;
    const int x = std::clamp(cell.x(), 0, m_pGrid->m_width - 1);
    const int y = std::clamp(cell.y(), 0, m_pGrid->m_height - 1);
    const CellRect rect = RectOfCorners(m_ptSelectAnchor.x(), m_ptSelectAnchor.y(), x, y);
    // Mouse moves within one cell give the same rectangle and cost no repaint. An absent selection
    // differs from any rectangle, so the first call always sets one.
    if (m_selection != rect)
        SetSelection(rect);
}

void CTessarel4View::ClipSelection()
{
    // A drag in progress ends here, as its anchor may lie outside the grid's present size. The
    // selection is then written directly, without SetSelection, so redrawing it is left to the
    // caller.
    m_bSelecting = false;
    if (!m_selection)
        return;
    const CellRect clipped = ClipToGrid(*m_pGrid, *m_selection);
    if (clipped.IsEmpty())
        m_selection.reset();
    else
        m_selection = clipped;
}

// ---- The floating paste

void CTessarel4View::BeginPaste(CellPattern pattern)
{
    const QRect before = OverlayRect();
    // The paste starts at the view's top-left cell unless something better is known: the pointer's
    // cell if it is over the view, otherwise the selection's corner.
    QPoint at = CellFromPoint(QPoint(0, 0));
    const QPoint pointer = viewport()->mapFromGlobal(QCursor::pos());
    if (viewport()->underMouse() && GetClientRect().contains(pointer))
        at = CellFromPoint(pointer);
    else if (m_selection)
        at = QPoint(m_selection->left, m_selection->top);
    m_paste = std::move(pattern);
    m_ptPaste = at;
    // The picture is made from the stored pattern, since the parameter has been moved from by now.
    // It must be rebuilt whenever m_paste changes, as DrawOverlay takes the cells from it alone.
    m_pastePicture = PastePicture(*m_paste);
    RedrawOverlay(before);
    ShowMessage(QStringLiteral("Paste of %1 cells: click where its top-left cell goes; Esc cancels")
                    .arg(SizeText(RectAt(at, *m_paste))));
}

void CTessarel4View::MovePaste(QPoint cell)
{
    if (!m_paste || cell == m_ptPaste)
        return;
    const QRect before = OverlayRect();
    m_ptPaste = cell;
    RedrawOverlay(before);
}

void CTessarel4View::EndPaste()
{
    const QRect before = OverlayRect();
    m_paste.reset();
    m_pastePicture = QImage();
    RedrawOverlay(before);
}

void CTessarel4View::PlacePaste(QPoint cell)
{
    // Work still on the worker has to finish before the grid is changed. If the grid remains busy,
    // the paste keeps floating and can be placed by another click.
    WaitForWork();
    if (IsGridBusy())
        return;
    // Placing is a command of its own, one undo step, though it comes from a click.
    static const UndoInfo kPasteStep { UndoKind::Grid, "Paste" };
    // BeginUndoStep keeps the address of kPasteStep for EndUndoStep to read, so the object must
    // outlive this call, which static ensures. False means that memory for the copy ran short and
    // the user declined to go on without Undo; the paste then keeps floating.
    if (!BeginUndoStep(kPasteStep))
        return;
    // This comes after the step is opened, because the step's copy must hold the cells as they
    // were. The pattern may hang over the grid's edge; the cells lost there are counted in cut.
    const std::int64_t cut = PastePattern(*m_pGrid, *m_paste, cell.x(), cell.y(), m_nPasteMode);
    EndUndoStep();
    // Taken before EndPaste, which drops the pattern whose size the message needs.
    const CellRect placed = RectAt(cell, *m_paste);
    EndPaste();
    Repaint(*this);
    ShowMessage(cut ? QStringLiteral("Pasted %1 cells at (%2, %3); %4")
                          .arg(SizeText(placed))
                          .arg(placed.left)
                          .arg(placed.top)
                          .arg(CutText(cut, "fell"))
                    : QStringLiteral("Pasted %1 cells at (%2, %3)")
                          .arg(SizeText(placed))
                          .arg(placed.left)
                          .arg(placed.top));
    if (CMainFrame* frame = GetParentFrame())
        frame->UpdateCommandUI();
}

// ---- The overlay

QRect CTessarel4View::OverlayRect() const
{
    QRect rect;
    // The two extra pixels on each side leave room for the outline's pen, so that a repaint of
    // this area also removes the line.
    if (m_selection)
        rect |= ClientRectOfCells(*m_selection).adjusted(-2, -2, 2, 2);
    if (m_paste)
        rect |= ClientRectOfCells(RectAt(m_ptPaste, *m_paste)).adjusted(-2, -2, 2, 2);
    return rect & GetClientRect();
}

void CTessarel4View::RedrawOverlay(const QRect& before)
{
    // Each area is repainted at once from the back buffer, with the overlay as it is now.
    if (!before.isEmpty())
        RedrawRect(before);
    // When the overlay has not moved, the first repaint has already shown its new state.
    // SetPasteMode relies on this by passing the current area as the old one.
    const QRect after = OverlayRect();
    if (!after.isEmpty() && after != before)
        RedrawRect(after);
}

void CTessarel4View::DrawOverlay(QPainter& dc) const
{
    if (!m_selection && !m_paste)
        return;
    dc.save();
    // OnDraw paints in scrolled coordinates, while ClientRectOfCells gives positions in the
    // window, so the scroll offset is taken off until the restore below.
    dc.resetTransform();
    const QRect client = GetClientRect();
    if (m_paste) {
        const CellRect cells = RectAt(m_ptPaste, *m_paste);
        // The part inside the grid and in view takes the pattern's cells.
        const QPoint first = CellFromPoint(client.topLeft());
        const QPoint last = CellFromPoint(client.bottomRight());
        // For a paste 10 wide at x = -3, with the view starting at cell 0, the shown part begins
        // at column 0. The picture is then read from its column 0 - (-3) = 3, for the 7 columns
        // left.
        const CellRect shown = ClipToGrid(*m_pGrid,
            CellRect { std::max(cells.left, first.x()), std::max(cells.top, first.y()),
                std::min(cells.right, last.x()), std::min(cells.bottom, last.y()) });
        if (!shown.IsEmpty()) {
            const QRect target = ClientRectOfCells(shown);
            if (m_nPasteMode == PasteMode::Copy)
                dc.fillRect(target, kPasteCopyWash);
            if (!m_pastePicture.isNull())
                dc.drawImage(target, m_pastePicture,
                    QRect(shown.left - cells.left, shown.top - cells.top, shown.Width(), shown.Height()));
        }
        dc.setPen(QPen(kPasteOutlineColor, 1));
        dc.setBrush(Qt::NoBrush);
        // Drawn around the whole paste, including parts outside the grid. A one-pixel pen draws a
        // rectangle one pixel wider and higher than its size, which the adjustment takes back.
        dc.drawRect(ClientRectOfCells(cells).adjusted(0, 0, -1, -1));
    }
    if (m_selection) {
        dc.setPen(QPen(kSelectionColor, 2));
        dc.setBrush(Qt::NoBrush);
        // The pen is two pixels wide and centred on the line; moving the line in by one keeps it
        // within the selected cells.
        dc.drawRect(ClientRectOfCells(*m_selection).adjusted(1, 1, -1, -1));
    }
    dc.restore();
}

// ---- The commands

void CTessarel4View::OnInputSelect() { m_nInputState = kSelectInput; }

void CTessarel4View::OnEditSelectAll() { SetSelection(WholeGrid(*m_pGrid)); }

void CTessarel4View::OnEditRemoveSelection()
{
    // A floating paste goes first and the selection stays, so with both present it takes a second
    // call to remove the selection.
    if (m_paste) {
        EndPaste();
        ShowMessage(QStringLiteral("Paste cancelled"));
    } else {
        SetSelection(std::nullopt);
    }
}

bool CTessarel4View::CopyToClipboard(const CellRect& rect)
{
    // Both texts are complete before the clipboard is touched, so running out of memory while
    // building them leaves its old content in place.
    try {
        // RLE as the text other Life programs paste, and the same cells as a plaintext picture.
        const std::string text = ClipboardText(*m_pGrid, rect);
        const std::string picture = ClipboardPicture(*m_pGrid, rect);
        auto* mime = new QMimeData;
        mime->setText(QString::fromLatin1(text.data(), qsizetype(text.size())));
        mime->setData(QString::fromLatin1(kClipboardPictureMime),
            QByteArray(picture.data(), qsizetype(picture.size())));
        // The clipboard takes ownership of the object, which is why it is not deleted here.
        QGuiApplication::clipboard()->setMimeData(mime);
    } catch (const std::bad_alloc&) {
        AfxMessageBox(QStringLiteral("Not enough memory for the text of %1 cells. Nothing was copied.")
                          .arg(SizeText(rect)));
        return false;
    }
    return true;
}

void CTessarel4View::OnEditCopy()
{
    // Without a selection the whole grid goes.
    const CellRect rect = m_selection ? *m_selection : WholeGrid(*m_pGrid);
    if (CopyToClipboard(rect))
        ShowMessage(QStringLiteral("Copied %1 cells").arg(SizeText(rect)));
}

void CTessarel4View::OnEditCut()
{
    // The cells go only once they are on the clipboard.
    const CellRect rect = m_selection ? *m_selection : WholeGrid(*m_pGrid);
    if (!CopyToClipboard(rect))
        return;
    ClearInside(*m_pGrid, rect);
    Repaint(*this);
    ShowMessage(QStringLiteral("Cut %1 cells").arg(SizeText(rect)));
}

void CTessarel4View::OnEditPaste()
{
    const std::string text = QGuiApplication::clipboard()->text().toStdString();
    // Read into a local pattern first: if the text is refused, a paste already floating stays as
    // it is. The grid itself changes only when a click reaches PlacePaste.
    CellPattern pattern;
    try {
        pattern = ReadClipboardText(text, m_pGrid->m_width, m_pGrid->m_height);
    } catch (const CPatternError& e) {
        AfxMessageBox(QStringLiteral("Cannot paste. %1.").arg(QString::fromStdString(e.what())));
        return;
    } catch (const std::bad_alloc&) {
        AfxMessageBox(QStringLiteral("Cannot paste. Not enough memory for the clipboard's pattern."));
        return;
    }
    BeginPaste(std::move(pattern));
}

void CTessarel4View::OnEditClear()
{
    // The selection is used without a test, so one must exist when the handler runs;
    // OnUpdateSelection is the rule that disables a command without it.
    ClearInside(*m_pGrid, *m_selection);
    Repaint(*this);
}

void CTessarel4View::OnEditClearOutside()
{
    ClearOutside(*m_pGrid, *m_selection);
    Repaint(*this);
}

void CTessarel4View::OnEditFillRandom()
{
    CRandomInputDlg dlg(m_pGrid.get(), this, *m_selection);
    if (dlg.DoModal() == IDOK)
        Repaint(*this);
}

void CTessarel4View::TurnPaste(CellPattern turned)
{
    const QRect before = OverlayRect();
    // About the pattern's centre, as the selection turns.
    const CellRect from = RectAt(m_ptPaste, *m_paste);
    // An unchanged width, as after a flip or the turn of a square pattern, keeps the place. A 3 x
    // 1 pattern turned to 1 x 3 gets a new rectangle, and with it a new top-left cell.
    const CellRect to = turned.width == from.Width() ? from : TurnedRect(from);
    m_paste = std::move(turned);
    m_ptPaste = QPoint(to.left, to.top);
    m_pastePicture = PastePicture(*m_paste);
    RedrawOverlay(before);
}

void CTessarel4View::RotateSelection(bool bLeft)
{
    RotateResult result;
    try {
        result = RotateInside(*m_pGrid, *m_selection, bLeft);
    } catch (const std::bad_alloc&) {
        AfxMessageBox(QStringLiteral("Not enough memory to turn %1 cells.").arg(SizeText(*m_selection)));
        return;
    }
    Repaint(*this);
    // The selection follows its cells, as far as they are left inside the grid.
    SetSelection(result.rect.IsEmpty() ? std::nullopt : std::optional<CellRect>(result.rect));
    // This follows SetSelection, which writes the selection's text to the same pane and would
    // otherwise replace the count of cut cells.
    if (result.cut)
        ShowMessage(QStringLiteral("Rotated; %1").arg(CutText(result.cut, "turned")));
}

void CTessarel4View::OnEditFlipLR()
{
    // A floating paste takes the command and the grid is left alone, even if there is a selection.
    // BeginUndoStep matches this: for commands marked bPasteFirst it opens a step that records
    // nothing.
    if (m_paste) {
        TurnPaste(FlipPatternLR(*m_paste));
        return;
    }
    FlipInsideLR(*m_pGrid, *m_selection);
    Repaint(*this);
}

void CTessarel4View::OnEditFlipUD()
{
    if (m_paste) {
        TurnPaste(FlipPatternUD(*m_paste));
        return;
    }
    FlipInsideUD(*m_pGrid, *m_selection);
    Repaint(*this);
}

void CTessarel4View::OnEditRotateLeft()
{
    if (m_paste)
        TurnPaste(RotatePattern(*m_paste, true));
    else
        RotateSelection(true);
}

void CTessarel4View::OnEditRotateRight()
{
    if (m_paste)
        TurnPaste(RotatePattern(*m_paste, false));
    else
        RotateSelection(false);
}

void CTessarel4View::OnEditShrinkSelection()
{
    if (const auto live = LiveRectInside(*m_pGrid, *m_selection))
        SetSelection(*live);
    else
        ShowMessage(QStringLiteral("No live cell in the selection; it stays as it was"));
}

void CTessarel4View::SetPasteMode(PasteMode mode)
{
    // The mode outlasts the paste and is read again when the click places it, so it can be changed
    // while the pattern floats.
    m_nPasteMode = mode;
    // Copy mode shows the paste darker.
    RedrawOverlay(OverlayRect());
}

void CTessarel4View::OnEditPasteModeCopy() { SetPasteMode(PasteMode::Copy); }

void CTessarel4View::OnEditPasteModeOr() { SetPasteMode(PasteMode::Or); }

void CTessarel4View::OnEditPasteModeXor() { SetPasteMode(PasteMode::Xor); }

void CTessarel4View::OnEditPasteModeAnd() { SetPasteMode(PasteMode::And); }

// ---- Their rules

void CTessarel4View::OnUpdateInputSelect(CCmdUI& cmdUI) const
{
    cmdUI.Enable(true);
    cmdUI.SetCheck(m_nInputState == kSelectInput ? 1 : 0);
}

void CTessarel4View::OnUpdateSelection(CCmdUI& cmdUI) const
{
    // The general rule runs first and the test below can only disable, so a command refused there
    // is not enabled again for having a selection.
    OnUpdateGeneral(cmdUI);
    if (!m_selection)
        cmdUI.Enable(false);
}

void CTessarel4View::OnUpdateSelectionOrPaste(CCmdUI& cmdUI) const
{
    OnUpdateGeneral(cmdUI);
    if (!m_selection && !m_paste)
        cmdUI.Enable(false);
}

void CTessarel4View::OnUpdateRemoveSelection(CCmdUI& cmdUI) const { cmdUI.Enable(m_selection || m_paste); }

void CTessarel4View::OnUpdatePasteMode(CCmdUI& cmdUI) const
{
    cmdUI.Enable(true);
    // The menu ids must follow ID_EDIT_PASTEMODE_COPY in the order of the PasteMode values: the
    // item whose distance from that id equals the mode's value gets the check. Reordering only one
    // of the two would mark the wrong item.
    cmdUI.SetCheck(static_cast<int>(m_nPasteMode) == cmdUI.m_nID - ID_EDIT_PASTEMODE_COPY ? 1 : 0);
}
