#pragma once
// Reviewed reference dumps of prepared reports, kept in tests/reports/reference/<name>.txt.
// A missing or different reference fails the test; the actual dump is shown in the log and saved under
// reports-actual/ of the test's working folder for review. A reference is written by a developer
// who has read the dump, never by a test.
#include "core/reports/PageModel.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

namespace reftest {

inline QString ReferencePath(const QString& name) {
    return QStringLiteral(TABEL_SOURCE_DIR "/tests/reports/reference/") + name + QStringLiteral(".txt");
}

// Empty when the dump matches its reference; otherwise why not.
inline QString Mismatch(const QString& dump, const QString& name) {
    QDir().mkpath(QStringLiteral("reports-actual"));
    const QString actualPath = QDir::current().absoluteFilePath(QStringLiteral("reports-actual/") + name + QStringLiteral(".txt"));
    QFile file(ReferencePath(name));
    QString why;
    if (!file.open(QIODevice::ReadOnly)) {
        why = QStringLiteral("no reference %1").arg(ReferencePath(name));
    } else {
        const QString expected = QString::fromUtf8(file.readAll());
        if (expected == dump) return QString();
        const QStringList e = expected.split(QLatin1Char('\n')), a = dump.split(QLatin1Char('\n'));
        int i = 0;
        while (i < e.size() && i < a.size() && e[i] == a[i]) ++i;
        why = QStringLiteral("differs from %1 at line %2:\n  expected: %3\n  actual:   %4")
                  .arg(ReferencePath(name))
                  .arg(i + 1)
                  .arg(e.value(i, QStringLiteral("<end>")), a.value(i, QStringLiteral("<end>")));
    }
    QFile actual(actualPath);
    if (actual.open(QIODevice::WriteOnly | QIODevice::Truncate)) actual.write(dump.toUtf8());
    qInfo().noquote() << "---- actual dump" << name << "----\n" << dump << "---- end of" << name << "----";
    return why + QStringLiteral("\n(actual dump saved to %1; review it before making it the reference)").arg(actualPath);
}

// The words of each page of a PDF as pdftotext reads them back, sorted.
inline QList<QStringList> PdfWords(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(30000) || p.exitCode() != 0) return {};
    QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty()) pages.removeLast();
    QList<QStringList> out;
    static const QRegularExpression space(QStringLiteral("\\s+"));
    for (const QString& page : pages) {
        QStringList words = page.split(space, Qt::SkipEmptyParts);
        words.sort();
        out << words;
    }
    return out;
}

// The words of each page of the page model, sorted.
inline QList<QStringList> ModelWords(const reports::PreparedReport& r) {
    QList<QStringList> out;
    static const QRegularExpression space(QStringLiteral("\\s+"));
    for (const reports::Page& page : r.pages) {
        QStringList words = reports::PageTexts(page).join(QLatin1Char(' ')).split(space, Qt::SkipEmptyParts);
        words.sort();
        out << words;
    }
    return out;
}

// pdfinfo's "Pages:" and "Page size:" lines.
inline QString PdfInfo(const QString& pdf, const QString& key) {
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {pdf});
    if (!p.waitForFinished(30000)) return QString();
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (line.startsWith(key + QLatin1Char(':'))) return line.mid(key.size() + 1).trimmed();
    return QString();
}

}  // namespace reftest

#define COMPARE_WITH_REFERENCE(dump, name)                              \
    do {                                                               \
        const QString why_ = reftest::Mismatch((dump), (name));        \
        if (!why_.isEmpty()) QFAIL(qPrintable(why_));                  \
    } while (false)
