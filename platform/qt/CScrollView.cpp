#include "CScrollView.h"

#include "CFrameWnd.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimerEvent>
#include <QWheelEvent>
#include <QtMath>

#include <limits>

CScrollView::CScrollView(QWidget* parent)
    : QAbstractScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setMouseTracking(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The thumbs show the visible part (page step = viewport), while a click in the trough
    // still moves by a tenth of the total, as the framework's default page does.
    connect(horizontalScrollBar(), &QAbstractSlider::actionTriggered, this,
        [this](int action) { PageByTenth(horizontalScrollBar(), m_totalSize.width(), action); });
    connect(verticalScrollBar(), &QAbstractSlider::actionTriggered, this,
        [this](int action) { PageByTenth(verticalScrollBar(), m_totalSize.height(), action); });
}

CScrollView::~CScrollView()
{
    for (auto& [id, timer] : m_timers)
        killTimer(timer.qtId);
}

CFrameWnd* CScrollView::GetParentFrame() const
{
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (auto* frame = qobject_cast<CFrameWnd*>(w))
            return frame;
    }
    return nullptr;
}

void CScrollView::OnInitialUpdate() { Invalidate(true); }

void CScrollView::SetScrollSizes(QSize total)
{
    m_totalSize = QSize(std::max(total.width(), 0), std::max(total.height(), 0));
    UpdateScrollBars();
}

void CScrollView::UpdateScrollBars()
{
    // Laying out the scroll bars below resizes the viewport, which comes back here.
    if (m_bUpdatingBars)
        return;
    m_bUpdatingBars = true;
    // Showing one scroll bar narrows the viewport, which may call for the other; two rounds
    // settle it. A total that fits the view without scroll bars needs none, even while they
    // still show.
    const QSize full = maximumViewportSize();
    const bool fits = m_totalSize.width() <= full.width() && m_totalSize.height() <= full.height();
    for (int round = 0; round < 2; ++round) {
        QSize page = fits ? full : viewport()->size();
        QScrollBar* h = horizontalScrollBar();
        QScrollBar* v = verticalScrollBar();
        h->setRange(0, std::max(0, m_totalSize.width() - page.width()));
        v->setRange(0, std::max(0, m_totalSize.height() - page.height()));
        h->setPageStep(std::max(1, page.width()));
        v->setPageStep(std::max(1, page.height()));
        h->setSingleStep(std::max(1, m_totalSize.width() / 100));
        v->setSingleStep(std::max(1, m_totalSize.height() / 100));
        // Qt shows or hides the scroll bars only when the event loop runs again; do it now,
        // so the client area is final when the caller takes it (and no late resize follows).
        QEvent request(QEvent::LayoutRequest);
        QCoreApplication::sendEvent(this, &request);
    }
    m_bUpdatingBars = false;
}

void CScrollView::PageByTenth(QScrollBar* bar, int total, int action)
{
    const int page = std::max(1, total / 10);
    if (action == QAbstractSlider::SliderPageStepAdd)
        bar->setSliderPosition(bar->value() + page);
    else if (action == QAbstractSlider::SliderPageStepSub)
        bar->setSliderPosition(bar->value() - page);
}

QPoint CScrollView::GetDeviceScrollPosition() const
{
    return QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

void CScrollView::ScrollToPosition(QPoint pt)
{
    horizontalScrollBar()->setValue(pt.x());
    verticalScrollBar()->setValue(pt.y());
}

QRect CScrollView::GetClientRect() const { return QRect(QPoint(0, 0), viewport()->size()); }

void CScrollView::Invalidate(bool)
{
    m_bInvalidAll = true;
    viewport()->update();
}

void CScrollView::RedrawRect(const QRect& rect)
{
    m_rgnPartial += rect;
    viewport()->repaint(rect);
}

void CScrollView::UpdateRegion(const QRegion& region)
{
    m_rgnPartial += region;
    viewport()->update(region);
}

void CScrollView::UpdateWindow() { viewport()->repaint(); }

void CScrollView::SetTimer(int nIDEvent, int nElapse)
{
    KillTimer(nIDEvent);
    int qtId = startTimer(std::max(nElapse, 1), Qt::PreciseTimer);
    if (qtId != 0)
        m_timers[nIDEvent] = Timer { qtId, nElapse, std::numeric_limits<qint64>::min() };
}

int CScrollView::QtTimerId(int nIDEvent) const
{
    auto it = m_timers.find(nIDEvent);
    return it == m_timers.end() ? 0 : it->second.qtId;
}

void CScrollView::KillTimer(int nIDEvent)
{
    auto it = m_timers.find(nIDEvent);
    if (it == m_timers.end())
        return;
    killTimer(it->second.qtId);
    m_timers.erase(it);
}

int CScrollView::GetTimerInterval(int nIDEvent) const
{
    auto it = m_timers.find(nIDEvent);
    return it == m_timers.end() ? 0 : it->second.interval;
}

void CScrollView::OnTimer(int) { }
void CScrollView::OnSize(int, int, int) { }
void CScrollView::OnLButtonDown(unsigned, QPoint) { }
void CScrollView::OnRButtonDown(unsigned, QPoint) { }
void CScrollView::OnMouseMove(unsigned, QPoint) { }
void CScrollView::OnMButtonDown(unsigned, QPoint) { }
bool CScrollView::OnMouseWheel(unsigned, int, QPoint) { return false; }

void CScrollView::OnLButtonUp(unsigned, QPoint) { }

void CScrollView::OnRButtonUp(unsigned, QPoint) { }

void CScrollView::paintEvent(QPaintEvent* event)
{
    m_bPartialPaint = !m_bInvalidAll && !m_rgnPartial.isEmpty() && (event->region() - m_rgnPartial).isEmpty();
    // A partial region still waiting for its own paint stays partial.
    if (m_bInvalidAll)
        m_rgnPartial = QRegion();
    else
        m_rgnPartial -= event->region();
    m_bInvalidAll = false;
    m_rgnPaint = event->region();
    QPainter dc(viewport());
    QPoint scroll = GetDeviceScrollPosition();
    dc.translate(-scroll.x(), -scroll.y());
    OnDraw(dc);
    m_bPartialPaint = false;
}

void CScrollView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBars();
    m_bInvalidAll = true;
    OnSize(SIZE_RESTORED, viewport()->width(), viewport()->height());
}

void CScrollView::scrollContentsBy(int, int) { Invalidate(false); }

unsigned CScrollView::ButtonFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers keys)
{
    unsigned flags = 0;
    if (keys & Qt::ShiftModifier)
        flags |= MK_SHIFT;
    if (buttons & Qt::LeftButton)
        flags |= MK_LBUTTON;
    if (buttons & Qt::RightButton)
        flags |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton)
        flags |= MK_MBUTTON;
    return flags;
}

unsigned CScrollView::ButtonFlags(const QMouseEvent* event)
{
    return ButtonFlags(event->buttons(), event->modifiers());
}

QPoint CScrollView::ClientPoint(const QMouseEvent* event)
{
    // The pixel the pointer is in: positions may carry fractions (scaled screens, Wayland), and
    // rounding would pick the next pixel, and so the next cell, from half a pixel on.
    const QPointF p = event->position();
    return QPoint(qFloor(p.x()), qFloor(p.y()));
}

void CScrollView::mousePressEvent(QMouseEvent* event)
{
    unsigned flags = ButtonFlags(event);
    const QPoint point = ClientPoint(event);
    // While one button is held Qt sends the other's press here even from outside the window;
    // the view does not capture the mouse, so those are not its presses.
    if (viewport()->rect().contains(point)) {
        if (event->button() == Qt::LeftButton)
            OnLButtonDown(flags, point);
        else if (event->button() == Qt::RightButton)
            OnRButtonDown(flags, point);
        else if (event->button() == Qt::MiddleButton)
            OnMButtonDown(flags, point);
    }
    QAbstractScrollArea::mousePressEvent(event);
}

void CScrollView::mouseMoveEvent(QMouseEvent* event)
{
    // Qt keeps sending moves outside the window while a button is held; the view does not
    // capture the mouse, so those are not its moves.
    const QPoint point = ClientPoint(event);
    if (viewport()->rect().contains(point))
        OnMouseMove(ButtonFlags(event), point);
    QAbstractScrollArea::mouseMoveEvent(event);
}

void CScrollView::mouseReleaseEvent(QMouseEvent* event)
{
    const unsigned flags = ButtonFlags(event);
    if (event->button() == Qt::LeftButton)
        OnLButtonUp(flags, ClientPoint(event));
    else if (event->button() == Qt::RightButton)
        OnRButtonUp(flags, ClientPoint(event));
    QAbstractScrollArea::mouseReleaseEvent(event);
}

void CScrollView::wheelEvent(QWheelEvent* event)
{
    const QPointF p = event->position();
    const QPoint point(qFloor(p.x()), qFloor(p.y()));
    if (OnMouseWheel(ButtonFlags(event->buttons(), event->modifiers()), event->angleDelta().y(), point))
        event->accept();
    else
        QAbstractScrollArea::wheelEvent(event);
}

void CScrollView::timerEvent(QTimerEvent* event)
{
    for (auto& [id, timer] : m_timers) {
        if (timer.qtId == event->timerId()) {
            const qint64 now = m_clock ? m_clock() : QDeadlineTimer::current().deadline();
            if (now < timer.notBefore)
                return;
            timer.notBefore = now + timer.interval / 2;
            const int nIDEvent = id; // OnTimer may kill or restart the timer
            OnTimer(nIDEvent);
            return;
        }
    }
    QAbstractScrollArea::timerEvent(event);
}
