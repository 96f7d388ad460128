/*
 * Sets TZ to the system zone file unless already set, then applies it.
 */
#include "db/LocalZone.h"

#include <cstdlib>
#include <ctime>

namespace db {

void PinLocalZone() {
    if (std::getenv("TZ")) return;
    setenv("TZ", ":/etc/localtime", 0);
    tzset();
}

}  // namespace db
