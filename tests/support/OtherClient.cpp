/*
 * Builds a second data module on its own connection to the test database, saving and restoring the
 * global DataModule6 pointer around its construction.
 */
#include "OtherClient.h"
#include "TestDb.h"

#include <stdexcept>

namespace testsupport {

std::unique_ptr<TDataModule6> OtherClient(const TestDb& db) {
    TDataModule6* const program = DataModule6;
    auto other = std::make_unique<TDataModule6>();
    DataModule6 = program;
    if (!app::ConnectDataModule(*other, db.args())) throw std::runtime_error("the other client did not connect");
    return other;
}

}  // namespace testsupport
