#pragma once
// Reading the cell values of a workbook's first sheet (.xlsx): the zip's parts inflated with zlib, the
// shared strings and the sheet's cells read as XML. Values only: no formats, formulas give their
// cached result.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace entryimport {

struct SheetRow {
    int row = 0;          // the sheet's row number, from 1
    QStringList cells;    // by column from A; missing cells empty
};

// The rows of the first sheet that have a cell. Numbers as their shortest text with a point ("12.5").
// A file that is no workbook is refused (db::Refused).
QList<SheetRow> ReadFirstSheet(const QByteArray& file);

}  // namespace entryimport
