#include "windows/ui/Cancellable.h"
#include "windows/ui/Action.h"
#include "windows/ui/WaitCursor.h"
#include "db/Connection.h"

#include <QEventLoop>
#include <QProgressDialog>
#include <QThread>
#include <exception>
#include <memory>

namespace ui {

bool RunCancellable(QWidget* parent, const QString& what, db::Connection& like,
                    const std::function<void(db::Connection&)>& action) {
    db::Connection conn;
    conn.setSessionSettings(like.sessionSettings());
    conn.setApplicationName(like.applicationName());
    WaitCursor wait;
    if (!RunAction([&] { conn.open(like.connectionString()); }, [&] { wait.restore(); })) return false;

    std::exception_ptr failure;
    QEventLoop loop;
    std::unique_ptr<QThread> worker(QThread::create([&] {
        try {
            action(conn);
        } catch (...) {
            failure = std::current_exception();
        }
    }));
    QProgressDialog box(what, QStringLiteral("Отмена"), 0, 0, parent);
    box.setWindowTitle(QStringLiteral("Подождите"));
    box.setWindowModality(Qt::ApplicationModal);
    box.setMinimumDuration(400);  // a short action ends before the box would flicker
    box.setAutoClose(false);
    box.setAutoReset(false);
    box.setValue(0);  // starts the box's own timer: it shows after the minimum duration
    QObject::connect(&box, &QProgressDialog::canceled, &box, [&] {
        conn.cancel();
        box.setLabelText(QStringLiteral("Отмена…"));
        box.setCancelButton(nullptr);
        box.show();
    });
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
    worker->start();
    loop.exec();
    worker->wait();
    box.hide();
    wait.restore();
    if (!failure) return true;
    return RunAction([&] { std::rethrow_exception(failure); });
}

}  // namespace ui
