#pragma once
// Test support: a second client of the program, as another user's running program would be.
#include "windows/app/Unit6.h"

#include <memory>

namespace testsupport {

class TestDb;

// A data module on a connection of its own to the database; throws when it cannot connect. The
// program's data module (DataModule6, the one the windows use) stays the one it was.
std::unique_ptr<TDataModule6> OtherClient(const TestDb& db);

}  // namespace testsupport
