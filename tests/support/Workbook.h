#pragma once
// Reads a written workbook back with an independent reader (python3 + openpyxl): the sheets, every
// cell present in the file with its type, value, number format and bold, and the set column widths.
#include <QJsonObject>
#include <QString>
#include <QVariant>

namespace testsupport {

struct WorkbookCell {
    QString type;    // openpyxl's data type: "s" text, "n" number
    QVariant value;  // QString or double
    QString format;  // number format: "General", "@"
    bool bold = false;
    bool present = false;
};

class Workbook {
public:
    // Reads the file; ok() is false (and error() says why) when the reader cannot read it.
    explicit Workbook(const QString& path);
    bool ok() const { return m_ok; }
    QStringList sheetNames() const;
    // A cell of the first sheet by its reference ("A1"); present is false for a cell not in the file.
    WorkbookCell cell(const QString& ref) const;
    // The same by column and row, counted from 1 as the bridge counts them.
    WorkbookCell cell(int column, int row) const { return cell(CellRef(column, row)); }
    // "A1" of column 1, row 1; "AJ3" of column 36, row 3.
    static QString CellRef(int column, int row);
    int cellCount() const;
    int maxRow() const;
    // How the first sheet prints, as openpyxl reads it: "orientation" (landscape, portrait), "paperSize"
    // (9 for A4), "fitToPage" (true, false), "fitToWidth", "fitToHeight" (0: as many pages as needed; 1 when
    // the file leaves them out),
    // "titleRows" (the repeated rows, "$7:$9"), "merged" (how many merged ranges). Empty when unset.
    QString page(const QString& key) const;
    // Width of a column ("A") or 0 when the file sets none.
    double width(const QString& column) const;
    QString error() const { return m_error; }
    // Every cell of the file (reference, type, value, format, bold) and every set width, one per line:
    // two workbooks with equal dumps hold the same cells.
    QString dump() const;
private:
    QJsonObject m_data;
    bool m_ok = false;
    QString m_error;
};

}  // namespace testsupport
