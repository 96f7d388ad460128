/*
 * Reads an xlsx file back by running python3 with openpyxl on it and keeping the JSON it prints;
 * every accessor then looks values up in that one JSON object. Cells, widths, page setup and the
 * last row come from the first worksheet only, while sheetNames covers all sheets. A failed read
 * leaves the object empty, so accessors give empty strings, zeros and absent cells.
 */
#include "Workbook.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>

namespace testsupport {

namespace {
// Cells come from the sheet's own cell map, so only cells stored in the file appear; widths appear
// only for columns with a custom width.
const char* kReader = R"PY(
import sys, json, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb.worksheets[0]
cells = {}
for (r, c), cell in sorted(ws._cells.items()):
    cells[cell.coordinate] = {"type": cell.data_type, "value": cell.value,
                              "format": cell.number_format, "bold": bool(cell.font.b)}
widths = {k: d.width for k, d in ws.column_dimensions.items() if d.customWidth}
fit = ws.sheet_properties.pageSetUpPr
page = {"orientation": str(ws.page_setup.orientation or ""), "paperSize": str(ws.page_setup.paperSize or ""),
        "fitToPage": str(bool(fit is not None and fit.fitToPage)).lower(),
        # an attribute left out of the file means its default, 1 page
        "fitToWidth": str(ws.page_setup.fitToWidth if ws.page_setup.fitToWidth is not None else 1),
        "fitToHeight": str(ws.page_setup.fitToHeight if ws.page_setup.fitToHeight is not None else 1),
        "titleRows": str(ws.print_title_rows or ""), "merged": str(len(ws.merged_cells.ranges))}
print(json.dumps({"sheets": wb.sheetnames, "cells": cells, "widths": widths, "maxRow": ws.max_row, "page": page}))
)PY";

// Debian's python3 carries openpyxl; a python3 earlier on PATH may not.
QString Python() {
    if (QFile::exists(QStringLiteral("/usr/bin/python3"))) return QStringLiteral("/usr/bin/python3");
    return QStandardPaths::findExecutable(QStringLiteral("python3"));
}
}  // namespace

Workbook::Workbook(const QString& path) {
    QProcess p;
    // The script is passed with -c, and the workbook path becomes sys.argv[1].
    p.start(Python(), {QStringLiteral("-c"), QString::fromUtf8(kReader), path});
    // A timeout after 30 s or a nonzero exit keeps what the reader wrote to standard error as the
    // reason, and ok() stays false.
    if (!p.waitForFinished(30000) || p.exitCode() != 0) {
        m_error = QString::fromUtf8(p.readAllStandardError());
        return;
    }
    m_data = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    // Output that is not a JSON object parses to an empty object and also counts as a failed read.
    m_ok = !m_data.isEmpty();
}

QStringList Workbook::sheetNames() const {
    QStringList out;
    for (const auto& v : m_data.value(QStringLiteral("sheets")).toArray()) out << v.toString();
    return out;
}

WorkbookCell Workbook::cell(const QString& ref) const {
    WorkbookCell c;
    const QJsonObject cells = m_data.value(QStringLiteral("cells")).toObject();
    // A reference the reader did not list gives a cell with present false and empty fields.
    if (!cells.contains(ref)) return c;
    const QJsonObject o = cells.value(ref).toObject();
    c.present = true;
    c.type = o.value(QStringLiteral("type")).toString();
    c.value = o.value(QStringLiteral("value")).toVariant();
    c.format = o.value(QStringLiteral("format")).toString();
    c.bold = o.value(QStringLiteral("bold")).toBool();
    return c;
}

QString Workbook::CellRef(int column, int row) {
    QString letters;
    // Bijective base 26: column 36 gives (36-1)%26 = 9, which is J, then (36-1)/26 = 1, which is
    // A, so AJ. Column 26 gives Z alone, because 25/26 ends the loop. A column of 0 or less yields
    // no letters.
    for (int c = column; c > 0; c = (c - 1) / 26) letters.prepend(QChar(u'A' + (c - 1) % 26));
    return letters + QString::number(row);
}

int Workbook::cellCount() const { return int(m_data.value(QStringLiteral("cells")).toObject().size()); }

QString Workbook::page(const QString& key) const {
    return m_data.value(QStringLiteral("page")).toObject().value(key).toString();
}

int Workbook::maxRow() const { return m_data.value(QStringLiteral("maxRow")).toInt(); }

QString Workbook::dump() const {
    // The first line lists the sheet names joined by commas; QJsonObject iterates cells by key in
    // text order, so A10 comes before A2.
    QStringList lines{m_data.value(QStringLiteral("sheets")).toVariant().toStringList().join(QLatin1Char(','))};
    const QJsonObject cells = m_data.value(QStringLiteral("cells")).toObject();
    for (auto it = cells.begin(); it != cells.end(); ++it) {
        const QJsonObject o = it.value().toObject();
        // Wrapping the value in a one-element array lets text, numbers and null all print as JSON,
        // such as ["x"] or [2.5].
        lines << QStringLiteral("%1 %2 %3 [%4]%5")
                     .arg(it.key(), o.value(QStringLiteral("type")).toString(),
                          QString::fromUtf8(QJsonDocument(QJsonArray{o.value(QStringLiteral("value"))}).toJson(QJsonDocument::Compact)),
                          o.value(QStringLiteral("format")).toString(),
                          o.value(QStringLiteral("bold")).toBool() ? QStringLiteral(" bold") : QString());
    }
    const QJsonObject widths = m_data.value(QStringLiteral("widths")).toObject();
    for (auto it = widths.begin(); it != widths.end(); ++it)
        lines << QStringLiteral("width %1 %2").arg(it.key()).arg(it.value().toDouble());
    return lines.join(QLatin1Char('\n'));
}

double Workbook::width(const QString& column) const {
    return m_data.value(QStringLiteral("widths")).toObject().value(column).toDouble();
}

}  // namespace testsupport
