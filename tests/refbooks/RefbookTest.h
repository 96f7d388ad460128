#pragma once
// What the reference-book tests share: the program's database brought back to a fresh clone's contents
// before each test, with the data module connected to it, and a script that plays the user's part in
// each modal window.
#include "../support/MessageScript.h"
#include "../support/TestDb.h"
#include "../support/Windows.h"
#include "windows/app/Unit6.h"
#include "db/Dataset.h"

#include <QStringList>
#include <QtTest>
#include <memory>

namespace refbooktest {

// Each time a window is shown modally the next step runs with it shown.
using Modals = testsupport::Windows;

// The program's database, as a fresh clone is, and the data module connected to it.
struct Env {
    testsupport::TestDb* db = &testsupport::TestDb::Reused();
    std::unique_ptr<TDataModule6> dm;
    Env() {
        dm = std::make_unique<TDataModule6>();
        dm->ADO_DB.open(db->connectionString());
    }
    QString scalar(const QString& sql) const { return db->scalar(sql); }
    void exec(const QString& sql) const { db->exec(sql); }
};

// Types the text key by key as a keyboard would, Cyrillic included; a character outside the basic
// plane (an emoji) comes as one key with both halves of its surrogate pair, as an input method sends it.
inline void Type(QWidget* w, const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype len = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2 : 1;
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, text.mid(i, len), Qt::NoModifier);
        i += len - 1;
    }
}

// The values of one field over the rows the dataset shows.
inline QStringList Column(db::Dataset* ds, const QString& field) {
    QStringList out;
    for (int r = 1; r <= ds->recordCount(); ++r) out << ds->fieldAt(r, field).asString();
    return out;
}

}  // namespace refbooktest
