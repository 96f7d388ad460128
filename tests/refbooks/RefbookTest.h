#pragma once
// What the reference-book tests share: a fresh database with the data module connected to it,
// and a script that plays the user's part in each modal window.
#include "../support/TestDb.h"
#include "windows/app/Unit6.h"
#include "db/Dataset.h"

#include <QDialog>
#include <QStringList>
#include <QtTest>
#include <deque>
#include <functional>
#include <memory>

#include "windows/ui/Modal.h"

namespace refbooktest {

// Each time a window is shown modally the next step runs with it shown; the window's answer is the
// result the step left it with (Rejected, as with Esc, when the step closed nothing).
class Modals {
public:
    using Step = std::function<void(QDialog*)>;
    Modals() { m_prev = ui::SetModalHandler([this](QDialog* d) { return run(d); }); }
    ~Modals() { ui::SetModalHandler(std::move(m_prev)); }
    Modals& then(Step s) {
        m_steps.push_back(std::move(s));
        return *this;
    }
    QList<QDialog*> shown;  // every window shown, in order
    bool allPlayed() const { return m_steps.empty(); }

private:
    int run(QDialog* d) {
        shown << d;
        d->setResult(QDialog::Rejected);
        d->show();
        if (!m_steps.empty()) {
            Step s = std::move(m_steps.front());
            m_steps.pop_front();
            s(d);
        }
        if (d->isVisible()) d->hide();
        return d->result();
    }
    std::deque<Step> m_steps;
    ui::ModalHandler m_prev;
};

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
