// Prints a registered statement for the benchmark script to time it on the server:
//   bench_statement NAME [HANDLE]
// First line: the statement's parameter names in the order of their numbers ($1, $2, …), blank when it
// has none; then "PREPARE <HANDLE> (…) AS <statement>" (HANDLE "bench" unless given).
//   bench_statement --list     prints every registered name, one a line
#include "core/Statements.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);  // the core's resources (the upgrade script) need it
    const QString name = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (name.isEmpty()) {
        std::fprintf(stderr, "usage: bench_statement NAME [HANDLE] | --list\n");
        return 2;
    }
    if (name == QLatin1String("--list")) {
        for (const db::Statement* s : core::AllStatements()) std::printf("%s\n", s->name.toUtf8().constData());
        return 0;
    }
    const db::Statement* s = core::FindStatement(name);
    if (!s) {
        std::fprintf(stderr, "bench_statement: no statement %s\n", argv[1]);
        return 1;
    }
    const QString handle = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("bench");
    std::printf("%s\n%s\n", db::Numbered(*s).params.join(QLatin1Char(' ')).toUtf8().constData(),
                db::PrepareSql(*s, handle).toUtf8().constData());
    return 0;
}
