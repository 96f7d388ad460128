/*
 * Run opens a new connection with like's session settings and application name, using the caller's
 * open step. It then runs the action on a QThread while the GUI thread spins a local event loop. A
 * busy box appears after 400 ms, and its cancel asks that connection to cancel. An exception from
 * the worker is kept and rethrown on the GUI thread inside RunAction. The two overloads differ
 * only in how the connection is opened.
 */
#include "windows/ui/Cancellable.h"
#include "windows/ui/Action.h"
#include "windows/ui/WaitCursor.h"
#include "core/setup/Standby.h"
#include "db/Connection.h"

#include <QEventLoop>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>
#include <exception>
#include <memory>

namespace ui {

namespace {
bool Run(QWidget* parent, const QString& what, db::Connection& like, const std::function<void(db::Connection&)>& open,
         const std::function<void(db::Connection&)>& action) {
    db::Connection conn;
    conn.setSessionSettings(like.sessionSettings());
    conn.setApplicationName(like.applicationName());
    WaitCursor wait;
    // The cursor is restored before an open failure is shown, and no thread is started.
    if (!RunAction([&] { open(conn); }, [&] { wait.restore(); })) return false;

    // The worker writes this and the GUI thread reads it only after wait(), so they never touch it
    // at once.
    std::exception_ptr failure;
    QEventLoop loop;
    // The lambda captures by reference, and wait() below keeps conn, action and failure alive
    // until the thread has ended.
    std::unique_ptr<QThread> worker(QThread::create([&] {
        try {
            action(conn);
        } catch (...) {
            failure = std::current_exception();
        }
    }));
    // A range of 0 to 0 makes the box a busy indicator without a percentage.
    QProgressDialog box(what, QStringLiteral("Отмена"), 0, 0, parent);
    box.setWindowTitle(QStringLiteral("Подождите"));
    box.setWindowModality(Qt::ApplicationModal);
    box.setAutoClose(false);
    box.setAutoReset(false);
    box.setMinimumDuration(24 * 3600 * 1000);  // shown by the timer below, not by the box's own logic
    box.hide();
    // a short action ends before the box would flicker
    QTimer later;
    later.setSingleShot(true);
    QObject::connect(&later, &QTimer::timeout, &box, [&] { box.show(); });
    later.start(400);
    // The cancel button is removed so the cancel is asked once, and the box is shown at once even
    // within the first 400 ms.
    QObject::connect(&box, &QProgressDialog::canceled, &box, [&] {
        conn.cancel();
        box.setLabelText(QStringLiteral("Отмена…"));
        box.setCancelButton(nullptr);
        box.show();
    });
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
    worker->start();
    // The loop keeps the box and its cancel responsive until finished quits it.
    loop.exec();
    worker->wait();
    later.stop();
    box.hide();
    wait.restore();
    if (!failure) return true;
    // The failure is rethrown inside RunAction so it is shown like any action's failure, and the
    // answer is false.
    return RunAction([&] { std::rethrow_exception(failure); });
}
}  // namespace

bool RunCancellable(QWidget* parent, const QString& what, db::Connection& like,
                    const std::function<void(db::Connection&)>& action) {
    return Run(parent, what, like, [&](db::Connection& conn) { conn.open(like.connectionString()); }, action);
}

bool RunCancellable(QWidget* parent, const QString& what, db::Connection& like, const Reads& reads,
                    const std::function<void(db::Connection&)>& action) {
    return Run(parent, what, like, [&](db::Connection& conn) {
        // a standby that does not answer leaves the work to the primary, as if none were set
        if (reads.standby && app::ReadableOnStandby(like, reads.first, reads.next) && app::OpenStandby(conn, *reads.standby).isEmpty())
            return;
        conn.open(like.connectionString());
    }, action);
}

}  // namespace ui
