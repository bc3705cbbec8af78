// The scrolling view role: a viewport over a scrollable area of a total size in pixels
// (MM_TEXT), window timers by identifier, invalidation, and the mouse and size messages in
// the framework's form. Paints arrive in OnDraw with the painter already offset by the scroll
// position, so OnDraw works in logical pixels of the scrollable area.
#pragma once

#include <QAbstractScrollArea>
#include <QRegion>

#include <functional>
#include <map>

class CDocument;
class CFrameWnd;
class QMouseEvent;
class QPainter;
class QScrollBar;

// Button and key flags of the mouse messages.
constexpr unsigned MK_LBUTTON = 0x0001;
constexpr unsigned MK_RBUTTON = 0x0002;
constexpr unsigned MK_SHIFT = 0x0004;
constexpr unsigned MK_MBUTTON = 0x0010;

// One notch of a mouse wheel.
constexpr int WHEEL_DELTA = 120;

// Size message types.
constexpr int SIZE_RESTORED = 0;

class CScrollView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit CScrollView(QWidget* parent = nullptr);
    ~CScrollView() override;

    CDocument* GetDocument() const { return m_pDocument; }
    void SetDocument(CDocument* pDocument) { m_pDocument = pDocument; }
    CFrameWnd* GetParentFrame() const;

    // Called after every New and Open, and by the view itself when it must lay out again.
    virtual void OnInitialUpdate();
    virtual void OnDraw(QPainter& dc) = 0;

    // Total scrollable size in pixels. A page (a click in a trough) moves a tenth of it, a line
    // (an arrow) a hundredth; the thumbs show the visible part.
    void SetScrollSizes(QSize total);
    QSize GetTotalSize() const { return m_totalSize; }
    QPoint GetDeviceScrollPosition() const;
    void ScrollToPosition(QPoint pt);
    // The viewport's rectangle at (0, 0).
    QRect GetClientRect() const;

    // Invalidates the whole client area. Erasing makes no visible difference here: paints are
    // opaque and cover the whole viewport.
    void Invalidate(bool bErase = true);
    // Invalidates part of the client area (device pixels) and repaints it at once.
    void RedrawRect(const QRect& rect);
    // Invalidates part of the client area whose picture the view already holds (a back buffer
    // brought up to date), painted with the next pass of the event loop: that paint is partial
    // as RedrawRect's are, unless something else became invalid meanwhile.
    void UpdateRegion(const QRegion& region);
    void UpdateWindow();

    // Starts (or restarts) window timer nIDEvent; OnTimer(nIDEvent) is called every nElapse ms.
    // Ticks that fall due while the previous one is handled come as one: a tick less than half
    // an interval after the start of the last one is dropped.
    void SetTimer(int nIDEvent, int nElapse);
    // The clock the timers are paced by, in ms; a steady clock unless replaced.
    void SetTimerClock(std::function<qint64()> clock) { m_clock = std::move(clock); }
    void KillTimer(int nIDEvent);
    bool IsTimerRunning(int nIDEvent) const { return m_timers.count(nIDEvent) != 0; }
    // The interval of a running timer in ms, or 0.
    int GetTimerInterval(int nIDEvent) const;

    // Messages, in the framework's form.
    virtual void OnTimer(int nIDEvent);
    virtual void OnSize(int nType, int cx, int cy);
    virtual void OnLButtonDown(unsigned nFlags, QPoint point);
    virtual void OnRButtonDown(unsigned nFlags, QPoint point);
    virtual void OnMouseMove(unsigned nFlags, QPoint point);
    // A button released anywhere, inside the window or not, so a drag begun in the view ends with
    // it; nFlags are the buttons still held (and MK_SHIFT).
    virtual void OnLButtonUp(unsigned nFlags, QPoint point);
    virtual void OnRButtonUp(unsigned nFlags, QPoint point);
    virtual void OnMButtonDown(unsigned nFlags, QPoint point);
    // zDelta in eighths of a degree (WHEEL_DELTA a notch), positive away from the user; point
    // in client pixels. False lets the wheel scroll as the scroll bars do.
    virtual bool OnMouseWheel(unsigned nFlags, int zDelta, QPoint point);

protected:
    // The Qt timer behind window timer nIDEvent, or 0.
    int QtTimerId(int nIDEvent) const;
    // True while painting only regions that RedrawRect asked for, with nothing else invalid.
    bool IsPartialPaint() const { return m_bPartialPaint; }
    // The client area the paint under way covers (device pixels of the viewport).
    const QRegion& PaintRegion() const { return m_rgnPaint; }

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    static unsigned ButtonFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers keys);
    static unsigned ButtonFlags(const QMouseEvent* event);
    static QPoint ClientPoint(const QMouseEvent* event);
    static void PageByTenth(QScrollBar* bar, int total, int action);
    void UpdateScrollBars();

    CDocument* m_pDocument = nullptr;
    QSize m_totalSize { 1, 1 };
    bool m_bInvalidAll = true;
    bool m_bPartialPaint = false;
    bool m_bUpdatingBars = false;
    QRegion m_rgnPartial;
    QRegion m_rgnPaint;
    struct Timer {
        int qtId;
        int interval;
        qint64 notBefore; // the clock's time from which the next tick counts
    };
    std::function<qint64()> m_clock;
    std::map<int, Timer> m_timers;
};
