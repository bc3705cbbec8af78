/*
 * Runs one job at a time on its own thread and hands its end back to the thread that owns this
 * object. The job can report progress and learn of a stop request through Poll; Finish joins the
 * thread and calls the done callback, whether it is reached from the queued call, Wait or
 * StopAndWait. Run builds a blocking call on top, with a nested event loop and a delayed progress
 * dialog.
 */
#include "CGridWorker.h"

#include "CCellGrid.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QProgressDialog>
#include <QTimer>

namespace {
constexpr int kProgressDelayMs = 500;
constexpr int kProgressIntervalMs = 100;
}

CGridWorker::CGridWorker(QObject* parent)
    : QObject(parent)
{
}

CGridWorker::~CGridWorker()
{
    m_bStop = true;
    if (m_thread.joinable())
        m_thread.join();
}

bool CGridWorker::Poll(std::int64_t done, std::int64_t total)
{
    m_nDone = done;
    m_nTotal = total;
    return m_bStop;
}

void CGridWorker::Start(Job job, std::function<void()> done)
{
    // Assigning to a std::thread that is still joinable would terminate the program, so the
    // previous job is joined first.
    Wait();
    m_bStop = false;
    m_nDone = 0;
    m_nTotal = 0;
    m_error = nullptr;
    m_done = std::move(done);
    const unsigned serial = ++m_nSerial;
    m_thread = std::thread([this, job = std::move(job), serial] {
        try {
            job(*this);
        } catch (...) {
            m_error = std::current_exception();
        }
        // Queued to the window's thread; dropped with this object, and ignored there when
        // StopAndWait has finished the job already.
        QMetaObject::invokeMethod(
            this, [this, serial] { Finish(serial); }, Qt::QueuedConnection);
    });
}

void CGridWorker::Finish(unsigned serial)
{
    // If Wait has finished job 1 and job 2 has started, the queued Finish(1) arrives late and must
    // not join job 2.
    if (serial != m_nSerial || !m_thread.joinable())
        return;
    m_thread.join();
    m_bStop = false;
    if (auto done = std::move(m_done)) {
        // Cleared before the call, so that the callback can start another job with a callback of
        // its own.
        m_done = nullptr;
        done();
    }
}

void CGridWorker::Wait()
{
    if (m_thread.joinable())
        Finish(m_nSerial);
}

void CGridWorker::StopAndWait()
{
    if (!m_thread.joinable())
        return;
    m_bStop = true;
    Finish(m_nSerial);
}

void CGridWorker::Run(const QString& label, Job job, bool bCancel, QWidget* parent, ProgressText text)
{
    QEventLoop loop;
    QElapsedTimer clock;
    clock.start();
    m_bBlocking = true;
    Q_EMIT blockingChanged(true);
    Start(std::move(job), [&loop] { loop.quit(); });

    QTimer show;
    show.setSingleShot(true);
    connect(&show, &QTimer::timeout, this, [&] {
        m_pProgress
            = new QProgressDialog(label, bCancel ? QStringLiteral("Cancel") : QString(), 0, 0, parent);
        m_pProgress->setObjectName(QStringLiteral("WorkProgress"));
        m_pProgress->setWindowModality(Qt::WindowModal);
        // Otherwise the dialog would reset and hide on reaching its maximum while the job may
        // still be running.
        m_pProgress->setAutoClose(false);
        m_pProgress->setAutoReset(false);
        m_pProgress->setMinimumDuration(0);
        if (!bCancel)
            m_pProgress->setCancelButton(nullptr);
        connect(m_pProgress, &QProgressDialog::canceled, this, [this] { RequestStop(); });
        m_pProgress->show();
    });
    QTimer progress;
    connect(&progress, &QTimer::timeout, this, [this, &text, &clock] {
        const std::int64_t total = m_nTotal;
        if (m_pProgress && m_pProgress->wasCanceled())
            RequestStop();
        // Until the job gives a total, the dialog keeps its 0 to 0 range, a busy indicator, and
        // the division below is not reached.
        if (!m_pProgress || total <= 0)
            return;
        if (text)
            m_pProgress->setLabelText(text(m_nDone, total, clock.elapsed() / 1000.0));
        // The dialog counts in int: per mille of the whole.
        m_pProgress->setMaximum(1000);
        m_pProgress->setValue(static_cast<int>(m_nDone * 1000 / total));
    });
    show.start(kProgressDelayMs);
    progress.start(kProgressIntervalMs);
    if (IsBusy())
        loop.exec();
    // The event loop can end for the whole program meanwhile; the job ends first all the same.
    StopAndWait();
    show.stop();
    progress.stop();
    delete m_pProgress;
    m_pProgress = nullptr;
    m_bBlocking = false;
    Q_EMIT blockingChanged(false);
    // Rethrown last, once the dialog is gone and blockingChanged(false) has been sent.
    if (std::exception_ptr error = std::exchange(m_error, nullptr))
        std::rethrow_exception(error);
}
