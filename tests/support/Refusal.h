#pragma once
// What the core refused: the text of the db::Refused an action threw, empty when it went through.
#include "db/DbError.h"

#include <QString>
#include <functional>

namespace testsupport {

inline QString RefusalOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const db::Refused& r) {
        return r.text();
    }
    return QString();
}

}  // namespace testsupport
