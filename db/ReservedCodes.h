#pragma once
// The reserved ids 7777..7784: rows of the schema's own (operation kinds, products, operations and their
// norm rows, all under the same id) that stand for hour records and pay entries instead of output.
// Statements get them by composition when they are registered (the text carries the number, as the
// planner should see it); code compares with these names.
#include <QString>
#include <QStringList>
#include <initializer_list>

namespace db {

// Maintenance work ("Хоз. работы"): a kind of hour records, paid at the kind's hourly rate.
inline constexpr int kMaintenanceWork = 7777;
// Average piecework ("Среднесдельная"): hour records paid at the worker's average piecework rate of the month.
inline constexpr int kAveragePiecework = 7778;
// The auxiliary worker of a team entry: an operation only; its entries carry the main entry's product.
inline constexpr int kTeamHelper = 7779;
// The painting operator's pay: product, operation and colour of his pay entry.
inline constexpr int kPaintingOperatorPay = 7780;
// The auxiliary worker's pay: product, operation and colour of his pay entry.
inline constexpr int kHelperPay = 7781;
// Maintenance work of the second kind ("Хоз. работы 2").
inline constexpr int kMaintenanceWork2 = 7782;
// Maintenance work of the third kind ("Хоз. работы 3"); counted with maintenance work, but the sheet by
// nomenclature groups lists its rows without summing its hours and money.
inline constexpr int kMaintenanceWork3 = 7783;
// Hanging pay ("Навеска"): product, operation and colour of its pay entry.
inline constexpr int kHangingPay = 7784;

inline constexpr int kFirstReserved = kMaintenanceWork;
inline constexpr int kLastReserved = kHangingPay;

// All eight.
inline constexpr std::initializer_list<int> kReservedCodes = {kMaintenanceWork,      kAveragePiecework, kTeamHelper,
                                                              kPaintingOperatorPay, kHelperPay,        kMaintenanceWork2,
                                                              kMaintenanceWork3,    kHangingPay};
// The kinds of hour records that count as maintenance work.
inline constexpr std::initializer_list<int> kMaintenanceKinds = {kMaintenanceWork, kMaintenanceWork2, kMaintenanceWork3};
// Every kind of hour records (the four with a norm row holding their hourly rate).
inline constexpr std::initializer_list<int> kHourKinds = {kMaintenanceWork, kAveragePiecework, kMaintenanceWork2,
                                                          kMaintenanceWork3};
// The operations of pay entries (no norm row: never in the price list).
inline constexpr std::initializer_list<int> kPayOperations = {kTeamHelper, kPaintingOperatorPay, kHelperPay, kHangingPay};

inline bool IsOneOf(qint64 id, std::initializer_list<int> codes) {
    for (int c : codes)
        if (id == c) return true;
    return false;
}

// The code as statement text: "7777".
inline QString Code(int code) { return QString::number(code); }

// A column equal to one of the codes, as the statements write it: "f.id_o=7778" for one code,
// "(f.id_o=7777 or f.id_o=7782)" for several.
inline QString CodeTest(const QString& column, std::initializer_list<int> codes) {
    QStringList parts;
    for (int c : codes) parts << column + QLatin1Char('=') + Code(c);
    return parts.size() == 1 ? parts.front() : QLatin1Char('(') + parts.join(QStringLiteral(" or ")) + QLatin1Char(')');
}

// "7777, 7778, …": a list of codes for "in (…)".
inline QString CodeList(std::initializer_list<int> codes) {
    QStringList parts;
    for (int c : codes) parts << Code(c);
    return parts.join(QStringLiteral(", "));
}

}  // namespace db
