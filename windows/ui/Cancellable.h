#pragma once
// A long action the user can stop: it runs on a connection and a thread of its own while a modal box
// with "Отмена" and the wait cursor show that it is under way.
#include "db/ConnectionString.h"

#include <QDate>
#include <QString>
#include <functional>
#include <optional>

class QWidget;
namespace db { class Connection; }

namespace ui {

// Opens a second connection like `like` (its string, session settings and name), runs the action on it
// on another thread and waits in a modal box whose "Отмена" cancels the statement under way (the
// server rolls the action's transaction back). The action touches no widget and no shared dataset.
// What it throws is shown as RunAction shows it; a cancellation as "Действие отменено". Answers whether
// it completed.
bool RunCancellable(QWidget* parent, const QString& what, db::Connection& like,
                    const std::function<void(db::Connection&)>& action);

// A read-only action over the days from `first` up to `next`: run as above, on the standby when the
// settings name one, the days are ended or closed, and it answers; else on the primary like `like`.
struct Reads {
    std::optional<app::ConnectionOptions> standby;
    QDate first, next;
};
bool RunCancellable(QWidget* parent, const QString& what, db::Connection& like, const Reads& reads,
                    const std::function<void(db::Connection&)>& action);

}  // namespace ui
