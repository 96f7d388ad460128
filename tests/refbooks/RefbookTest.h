#pragma once
// What the reference-book tests share: a fresh database with the data module connected to it,
// and a script that plays the user's part in each modal window.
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

// A fresh database and the data module connected to it.
struct Env {
    std::unique_ptr<testsupport::TestDb> db;
    std::unique_ptr<TDataModule6> dm;
    Env() {
        db = std::make_unique<testsupport::TestDb>();
        dm = std::make_unique<TDataModule6>();
        dm->ADO_DB.open(db->connectionString());
    }
    ~Env() {
        dm.reset();
        db.reset();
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
