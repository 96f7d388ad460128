#pragma once
// A small set of reference rows and entries for tests: two workers, a group, a product,
// a kind and an operation with a norm, and entries of one date.
#include "core/journal/ShiftEntry.h"

#include <QDate>
#include <QString>

namespace testsupport {

class TestDb;

struct Fixture {
    int ivanov = 0, petrov = 0;  // accounts_dep.person ids
    int product = 0, kind = 0, oper = 0, group = 0;
    // An ERP person whose s_code differs from the id; entries refer to him by the code.
    static constexpr int kErpPersonId = 900001;
    static constexpr int kErpPersonCode = 555;

    // Creates the reference rows (no entries).
    static Fixture Create(const TestDb& db);
    // Inserts an entry and answers its id.
    int addEntry(const TestDb& db, int wId, const QDate& date, int smena, double kolVo, int brak, double cena,
                 int time, const QString& ok = QStringLiteral("no")) const;
    // An entry as the editor would save it: the fixture's operation and product at 10.00 a piece,
    // no defects, 8 hours, shift 1.
    journal::EntryDraft draft(int worker, const QDate& date, const QString& kolVo = QStringLiteral("100")) const;
};

}  // namespace testsupport
