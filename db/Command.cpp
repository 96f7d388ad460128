/*
 * Hands the text and parameters to RunStatement without any result handling and answers its
 * affected-row count.
 */
#include "db/Command.h"
#include "db/Dataset.h"

namespace db {

qint64 Command::execute() { return RunStatement(m_conn, m_sql, m_params, nullptr, nullptr); }

}  // namespace db
