// The population graph: population, births and deaths of the run so far (CPopulationSeries),
// linear or log scale. The generation axis scrolls with the run, one bucket of the series a pixel
// (one generation, until the series is thinned), or spans the whole run.
// Hovering shows the generation (or the generations of a thinned bucket) and the values there.
// It reads the series under its lock, a few times a second while shown, and only when it changed.
#pragma once

#include "CPopulationSeries.h"

#include <QWidget>

#include <mutex>
#include <utility>
#include <vector>

class QTimer;

class CPopulationGraph : public QWidget {
    Q_OBJECT
public:
    explicit CPopulationGraph(QWidget* parent = nullptr);

    // The series and its lock; nothing is drawn before.
    void SetSource(const CPopulationSeries* series, std::mutex* lock);
    void SetLogScale(bool bLog);
    bool IsLogScale() const { return m_bLog; }
    // The whole run on the axis instead of its latest part.
    void SetWholeRun(bool bWhole);
    // The buckets on the axis now: the latest ones, as many as the plot is wide, or all.
    std::pair<std::size_t, std::size_t> VisibleBuckets() const;
    // Takes the series as it is now (the timer does this while the graph shows).
    void Refresh();
    // The buckets drawn, as last taken.
    const std::vector<CPopulationSeries::Bucket>& Shown() const { return m_buckets; }
    // What hovering at x (widget coordinates) shows; empty where there is nothing.
    QString HoverText(int x) const;

    QSize sizeHint() const override { return QSize(320, 200); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QRect PlotRect() const;
    double ScaleY(std::int64_t value, std::int64_t peak, const QRect& plot) const;
    const CPopulationSeries::Bucket* BucketAt(int x) const;

    const CPopulationSeries* m_pSeries = nullptr;
    std::mutex* m_pLock = nullptr;
    std::uint64_t m_nVersion = ~std::uint64_t(0);
    std::vector<CPopulationSeries::Bucket> m_buckets;
    std::int64_t m_nPeak = 0;
    bool m_bLog = false;
    bool m_bWholeRun = false;
    int m_nHoverX = -1;
    QTimer* m_pTimer = nullptr;
};
