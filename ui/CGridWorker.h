// Long work on the grid (runs of generations, large opens and saves) on a thread of its own,
// one job at a time, so the window repaints and answers while it goes on. While a job runs it
// owns the grid: the window shows the last whole generation it painted and starts nothing that
// reads or changes the grid. A job polls between generations; a stop it is asked for takes
// effect there, so the grid is never left half-stepped.
#pragma once

#include "CEvolvePoller.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <thread>

class CCellGrid;
class QProgressDialog;
class QWidget;

class CGridWorker : public QObject, private CEvolvePoller {
    Q_OBJECT
public:
    // Runs on the worker's thread; polls the poller it is given between generations.
    using Job = std::function<void(CEvolvePoller& poller)>;
    // The progress dialog's text from what the job last polled and the seconds since it began.
    using ProgressText = std::function<QString(std::int64_t done, std::int64_t total, double seconds)>;

    explicit CGridWorker(QObject* parent = nullptr);
    // Asks a running job to stop and waits for it; its done function is not called.
    ~CGridWorker() override;

    // Starts the job and returns at once; `done` runs on the window's thread once the job ended.
    // Only while no job runs.
    void Start(Job job, std::function<void()> done);
    // Runs the job and returns once it ended, the window's events going on meanwhile. After half
    // a second a progress dialog with `label` shows, with Cancel when bCancel (Cancel stops the
    // job at its next poll). An exception of the job is thrown here. `text`, when given, rewrites
    // the label as the job goes on.
    void Run(const QString& label, Job job, bool bCancel, QWidget* parent, ProgressText text = {});

    bool IsBusy() const { return m_thread.joinable(); }
    // True during Run: the window waits for the job.
    bool IsBlocking() const { return m_bBlocking; }
    // The job stops at its next poll.
    void RequestStop() { m_bStop = true; }
    // Waits for the job to end; its done function runs before this returns.
    void Wait();
    // Stops the job at its next poll and waits for it, as Wait.
    void StopAndWait();
    // Progress as the job last polled: done of total (0 of 0 before its first poll).
    std::int64_t Done() const { return m_nDone; }
    std::int64_t Total() const { return m_nTotal; }
    // The progress dialog of the running Run once it shows, else null.
    QProgressDialog* GetProgressDialog() const { return m_pProgress; }

Q_SIGNALS:
    // A Run began or ended: whatever the window shows of its commands may change.
    void blockingChanged(bool bBlocking);

private:
    bool Poll(std::int64_t done, std::int64_t total) override;
    // On the window's thread, after the job `serial` ended.
    void Finish(unsigned serial);

    std::thread m_thread;
    std::atomic<bool> m_bStop { false };
    std::atomic<std::int64_t> m_nDone { 0 };
    std::atomic<std::int64_t> m_nTotal { 0 };
    std::function<void()> m_done;
    std::exception_ptr m_error;
    unsigned m_nSerial = 0;
    bool m_bBlocking = false;
    QProgressDialog* m_pProgress = nullptr;
};
