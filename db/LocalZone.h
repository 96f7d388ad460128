#pragma once
// The local time zone read once per process.

namespace db {

// With TZ unset the C library looks at /etc/localtime again (a stat of the file) for every local time
// it converts, and every timestamp cell read becomes a local QDateTime: a tenth of reading a day's
// entries went there. TZ=":/etc/localtime" names the same zone and is read once. A TZ already set is
// left as it is. Called first thing in main, before any other thread starts (the environment is not
// safe to change while another thread reads it).
void PinLocalZone();

}  // namespace db
