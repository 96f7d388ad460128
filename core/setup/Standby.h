#pragma once
// Reads from a streaming-replication standby. The month-end reports and exports of ended months can be
// answered by a standby the settings name (standby=, standby_port=), so that they do not slow the
// foremen's saves on the primary. A read goes there only when every month it touches is closed or has
// ended: a standby replays the primary a moment late, and those months no longer change (or change
// rarely, and never while being closed: the close runs on the primary). Writes never go there. When the
// standby cannot be reached the primary answers.
#include "core/setup/Settings.h"

#include <QDate>
#include <QString>
#include <optional>

namespace db { class Connection; }

namespace app {

// The standby's options: the primary's (database, account, transport) on the standby's server and port.
// None when the settings name no standby.
std::optional<ConnectionOptions> StandbyOptionsOf(const ConnectionOptions& primary, const Settings& settings);

// Whether the days from `first` up to (not including) `next` may be read on the standby: each month they
// touch is closed on the primary or ended before `today`'s month began.
bool ReadableOnStandby(db::Connection& primary, const QDate& first, const QDate& next,
                       const QDate& today = QDate::currentDate());

// Opens `reader` on the standby. Answers why it could not (the server's words), empty when it is open.
QString OpenStandby(db::Connection& reader, const ConnectionOptions& standby);

// The connection a read of [first, next) goes to: the standby when the settings name one, the days are
// readable there and it answers; else the primary. `why` (when given) tells why the primary answers
// though a standby is set, empty otherwise.
db::Connection& ReaderFor(db::Connection& primary, db::Connection& standbyConn, const std::optional<ConnectionOptions>& standby,
                          const QDate& first, const QDate& next, QString* why = nullptr);

}  // namespace app
