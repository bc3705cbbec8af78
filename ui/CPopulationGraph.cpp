/*
 * Plots population, births and deaths over the generations from a private copy of a series that is
 * shared under a mutex. A timer calls Refresh, which takes a new copy when the series' version has
 * changed and asks for a repaint; painting and hovering then read that copy without the lock.
 * VisibleBuckets and PlotRect decide what is shown and where, and both the drawing and the hover
 * lookup go through them so that they agree.
 */
#include "CPopulationGraph.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {
constexpr int kRefreshMs = 250;
constexpr int kMargin = 6;
const QColor kPopulationColour(0, 90, 200);
const QColor kBirthsColour(0, 150, 60);
const QColor kDeathsColour(200, 40, 40);

// One number where the bucket's extremes agree, else both: 12 and 12 give "12", 10 and 14 give
// "10-14".
QString Range(const CPopulationSeries::Range& range)
{
    return range.min == range.max ? QString::number(range.min)
                                  : QStringLiteral("%1-%2").arg(range.min).arg(range.max);
}
}

CPopulationGraph::CPopulationGraph(QWidget* parent)
    : QWidget(parent)
    , m_pTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("PopulationGraph"));
    // Without tracking, move events would arrive only while a button is held, and hovering would
    // show nothing.
    setMouseTracking(true);
    setMinimumSize(160, 100);
    // A hidden graph copies nothing; it catches up at the first tick after it shows, or when
    // Refresh is called directly.
    connect(m_pTimer, &QTimer::timeout, this, [this] {
        if (isVisible())
            Refresh();
    });
    m_pTimer->start(kRefreshMs);
}

// Neither pointer is owned, so both must stay valid while the timer can fire. With either one
// null, Refresh does nothing and the last copy stays on show.
void CPopulationGraph::SetSource(const CPopulationSeries* series, std::mutex* lock)
{
    m_pSeries = series;
    m_pLock = lock;
    Refresh();
}

void CPopulationGraph::SetLogScale(bool bLog)
{
    m_bLog = bLog;
    update();
}

void CPopulationGraph::SetWholeRun(bool bWhole)
{
    m_bWholeRun = bWhole;
    update();
}

// Half-open index range of the buckets to draw: all of them, or the newest ones at one per pixel.
// With 1000 buckets and a plot 300 wide it is 700 to 1000. The floor of 1 on the width keeps the
// last bucket in range when the plot has no room; callers index the first entry, so they must rule
// out an empty copy beforehand.
std::pair<std::size_t, std::size_t> CPopulationGraph::VisibleBuckets() const
{
    const std::size_t count = m_buckets.size();
    const auto width = static_cast<std::size_t>(std::max(1, PlotRect().width()));
    return { m_bWholeRun || count <= width ? 0 : count - width, count };
}

void CPopulationGraph::Refresh()
{
    if (!m_pSeries || !m_pLock)
        return;
    {
        // Version, buckets and peak are read under one lock so that they belong together. The lock
        // ends before the repaint is requested, so whoever writes the series waits for the copy at
        // most.
        std::lock_guard lock(*m_pLock);
        if (m_pSeries->Version() == m_nVersion)
            return;
        m_nVersion = m_pSeries->Version();
        m_buckets = m_pSeries->Buckets();
        m_nPeak = m_pSeries->Peak();
    }
    update();
}

QRect CPopulationGraph::PlotRect() const
{
    // Leaves one text line above for the peak and legend and one below for the generation numbers.
    return rect().adjusted(
        kMargin, kMargin + fontMetrics().height(), -kMargin, -kMargin - fontMetrics().height());
}

// Pixel row of a value; rows grow downwards, hence the subtraction. The log scale adds 1 so that a
// value of 0 sits on the baseline: with peak 999, a value of 99 reaches 2/3 of the height, against
// about a tenth on the linear scale. A peak of 0 puts everything on the baseline.
double CPopulationGraph::ScaleY(std::int64_t value, std::int64_t peak, const QRect& plot) const
{
    double share = 0.0;
    if (peak > 0) {
        share = m_bLog ? std::log10(1.0 + double(value)) / std::log10(1.0 + double(peak))
                       : double(value) / double(peak);
    }
    return plot.bottom() - share * plot.height();
}

// Null outside the plot or without data. The pointer goes into the current copy, so it must not be
// kept across a Refresh.
const CPopulationSeries::Bucket* CPopulationGraph::BucketAt(int x) const
{
    const QRect plot = PlotRect();
    if (m_buckets.empty() || x < plot.left() || x > plot.right())
        return nullptr;
    const auto [begin, end] = VisibleBuckets();
    const std::int64_t first = m_buckets[begin].firstGeneration;
    const std::int64_t last = m_buckets[end - 1].lastGeneration;
    // The plot's first and last pixels are the axis's first and last generations.
    const double share = plot.width() > 1 ? double(x - plot.left()) / (plot.width() - 1) : 0.0;
    // With the plot's left at 6, a width of 101 and generations 0 to 1000, x = 56 gives a share of
    // 0.5 and generation 500.
    const auto generation = static_cast<std::int64_t>(std::llround(first + share * double(last - first)));
    // Finds the first bucket ending at or after the generation, which needs the buckets in
    // ascending order: for 0-3 and 4-7, generation 5 skips the first and takes the second.
    auto it = std::lower_bound(m_buckets.begin() + begin, m_buckets.begin() + end, generation,
        [](const CPopulationSeries::Bucket& b, std::int64_t g) { return b.lastGeneration < g; });
    return it == m_buckets.begin() + end ? &m_buckets[end - 1] : &*it;
}

QString CPopulationGraph::HoverText(int x) const
{
    const CPopulationSeries::Bucket* b = BucketAt(x);
    if (!b)
        return {};
    const QString generations = b->firstGeneration == b->lastGeneration
        ? QStringLiteral("Generation %1").arg(b->firstGeneration)
        : QStringLiteral("Generations %1-%2").arg(b->firstGeneration).arg(b->lastGeneration);
    return QStringLiteral("%1: population %2, births %3, deaths %4")
        .arg(generations, Range(b->population), Range(b->births), Range(b->deaths));
}

void CPopulationGraph::paintEvent(QPaintEvent*)
{
    QPainter dc(this);
    dc.fillRect(rect(), Qt::white);
    const QRect plot = PlotRect();
    dc.setPen(Qt::lightGray);
    dc.drawRect(plot);
    dc.setPen(Qt::black);
    if (m_buckets.empty()) {
        dc.drawText(plot, Qt::AlignCenter, QStringLiteral("Run the grid to see its population"));
        return;
    }
    const auto [begin, end] = VisibleBuckets();
    const std::int64_t first = m_buckets[begin].firstGeneration;
    const std::int64_t last = m_buckets[end - 1].lastGeneration;
    // At least 1, so that a single generation does not divide by zero.
    const double span = std::max<double>(1.0, double(last - first));
    const auto xOf = [&](std::int64_t g) { return plot.left() + (double(g - first) / span) * plot.width(); };

    // Each measure as the band between its minimum and maximum (a line where they agree).
    const auto draw = [&](auto member, const QColor& colour) {
        QPainterPath upper;
        QPainterPath lower;
        for (std::size_t i = begin; i < end; ++i) {
            const auto& b = m_buckets[i];
            const auto& range = b.*member;
            // A bucket is a flat stretch from its first to its last generation, joined to the next
            // by a line; one of a single generation shrinks to a point.
            const double x0 = xOf(b.firstGeneration);
            const double x1 = xOf(b.lastGeneration);
            const QPointF top0(x0, ScaleY(range.max, m_nPeak, plot));
            const QPointF top1(x1, ScaleY(range.max, m_nPeak, plot));
            const QPointF low0(x0, ScaleY(range.min, m_nPeak, plot));
            const QPointF low1(x1, ScaleY(range.min, m_nPeak, plot));
            // The first bucket must move, not draw, or the path would start with a line from the
            // widget's corner.
            if (i == begin) {
                upper.moveTo(top0);
                lower.moveTo(low0);
            } else {
                upper.lineTo(top0);
                lower.lineTo(low0);
            }
            upper.lineTo(top1);
            lower.lineTo(low1);
        }
        dc.setPen(QPen(colour, 1));
        dc.drawPath(upper);
        dc.drawPath(lower);
    };
    // Population is drawn last so that it lies on top where the curves cross.
    dc.setRenderHint(QPainter::Antialiasing, false);
    draw(&CPopulationSeries::Bucket::births, kBirthsColour);
    draw(&CPopulationSeries::Bucket::deaths, kDeathsColour);
    draw(&CPopulationSeries::Bucket::population, kPopulationColour);

    // Axis texts: the peak above, the generations below, the legend to the right.
    const int line = fontMetrics().height();
    dc.setPen(Qt::black);
    dc.drawText(QRect(plot.left(), 0, plot.width(), line + kMargin), Qt::AlignLeft | Qt::AlignVCenter,
        QStringLiteral("%1%2").arg(m_nPeak).arg(m_bLog ? QStringLiteral(" (log)") : QString()));
    const QRect below(plot.left(), plot.bottom() + 2, plot.width(), line);
    dc.drawText(below, Qt::AlignLeft, QString::number(first));
    dc.drawText(below, Qt::AlignRight, QString::number(last));
    const QRect legend(plot.left(), 0, plot.width(), line + kMargin);
    dc.setPen(kPopulationColour);
    dc.drawText(legend, Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("population  "));
    // The legend is set from right to left: each label's width is cut off the rectangle before the
    // next is right-aligned in it.
    QRect rest = legend.adjusted(0, 0, -fontMetrics().horizontalAdvance(QStringLiteral("population  ")), 0);
    dc.setPen(kDeathsColour);
    dc.drawText(rest, Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("deaths  "));
    rest.adjust(0, 0, -fontMetrics().horizontalAdvance(QStringLiteral("deaths  ")), 0);
    dc.setPen(kBirthsColour);
    dc.drawText(rest, Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("births  "));

    if (m_nHoverX >= 0) {
        // Looked up anew at each paint, so the text follows new data while the mouse rests.
        const QString text = HoverText(m_nHoverX);
        if (!text.isEmpty()) {
            dc.setPen(Qt::darkGray);
            dc.drawLine(m_nHoverX, plot.top(), m_nHoverX, plot.bottom());
            // Measured before drawing so that the background fits the wrapped text.
            const QRect box = dc.boundingRect(
                plot.adjusted(2, 2, -2, -2), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
            dc.fillRect(box.adjusted(-2, -1, 2, 1), QColor(255, 255, 225));
            dc.setPen(Qt::black);
            dc.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
        }
    }
}

void CPopulationGraph::mouseMoveEvent(QMouseEvent* event)
{
    m_nHoverX = event->position().toPoint().x();
    setToolTip(HoverText(m_nHoverX));
    update();
}

void CPopulationGraph::leaveEvent(QEvent*)
{
    // A negative position means no hover, so the next paint leaves out the line and the box.
    m_nHoverX = -1;
    update();
}
