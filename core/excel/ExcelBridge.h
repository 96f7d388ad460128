#pragma once
// The workbook bridge every export goes through: ExcelOpen starts a new .xlsx workbook in the export
// folder, ExcelWriteCell fills one cell at a time, ExcelVisible with 1 saves the workbook and opens it
// with the desktop's spreadsheet program. A failure is refused (db::Refused) with the text the user is
// shown; the bridge itself shows nothing.
#include <QString>
#include <functional>
#include <map>
#include <vector>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace excel {

// The long form's flags.
struct CellFlags {
    bool asText = false, fitColumn = false, bold = false;
    // Opt-in looks for printed workbooks: a number cell shown as money (grouped thousands, two
    // decimals), a thin border around the cell, text centred and wrapped.
    bool money = false, border = false, centred = false;
};

// How a sheet prints: landscape, fitted to one page wide (any number of pages tall), and the rows
// (counted from 1; 0 for none) repeated at the top of every printed page. A4 paper, narrow margins.
struct PageSetup {
    bool landscape = true;
    bool fitWidth = true;
    int repeatFirstRow = 0, repeatLastRow = 0;
};

// The "Excel reference": one workbook being filled. Empty until ExcelOpen succeeds; each ExcelOpen
// replaces the workbook it held (an unsaved one is discarded with its file).
class ExcelRef {
public:
    ExcelRef() = default;
    ~ExcelRef();
    ExcelRef(const ExcelRef&) = delete;
    ExcelRef& operator=(const ExcelRef&) = delete;

    bool isEmpty() const { return m_path.isEmpty(); }
    // The workbook's file (set by ExcelOpen; the file is complete once ExcelVisible(1) has saved it).
    const QString& filePath() const { return m_path; }
    bool saved() const { return m_saved; }
    // Whether the desktop's program took the saved workbook at the last ExcelVisible(1).
    bool opened() const { return m_opened; }

private:
    friend void ExcelOpen(ExcelRef&, const QString&, const QString&);
    friend void SetPageSetup(ExcelRef&, int, const PageSetup&);
    friend void SetColumnWidth(ExcelRef&, int, int, int, double);
    friend void SetRowHeight(ExcelRef&, int, int, double);
    friend void WriteBlank(ExcelRef&, int, int, int, const CellFlags&);
    friend void MergeCells(ExcelRef&, int, int, int, int, int, const QString&, const CellFlags&);
    friend void ExcelVisible(int, ExcelRef&);
    friend void WriteCell(ExcelRef&, int, int, int, const QString&, const CellFlags*);
    void discard();
    lxw_format* format(const CellFlags& flags);
    lxw_worksheet* sheet(int sheet, const QString& detail) const;

    QString m_path;
    lxw_workbook* m_wb = nullptr;
    std::vector<lxw_worksheet*> m_sheets;
    std::map<int, lxw_format*> m_formats;  // by the flags' bits
    bool m_saved = false;
    bool m_opened = false;
    // per sheet index and 0-based column: the widest text written so far, and the width a column is
    // fitted to (the widest when a cell asked for it last; below 0: not fitted); looked up for every
    // cell, so by index
    struct ColumnWidths {
        std::vector<double> widest, fitted;
    };
    std::vector<ColumnWidths> m_widths;
    // per sheet index and 0-based column: the width set for it
    std::map<std::pair<int, int>, double> m_fixed;
};

// The reference shared by the reports window and the price list (the short form writes to it).
ExcelRef& ModuleExcel();

// Starts a new workbook (one sheet) in a new file of the export folder, named after fileBase and the
// time. The sheet is named sheetName (made fit for a sheet name: at most 31 characters, none of
// []:*?/\), else "Лист1". On failure refuses with "Ошибка открытия файла Microsoft Excel." and the
// reference stays empty.
void ExcelOpen(ExcelRef& xl, const QString& fileBase = QString(), const QString& sheetName = QString());
// A text made fit to name a sheet: the characters a sheet name cannot hold become blanks, at most 31
// characters; an empty text gives "Лист1".
QString SheetName(const QString& text);
// Sets how the sheet prints (see PageSetup). Refused for a sheet the workbook does not have.
void SetPageSetup(ExcelRef& xl, int sheet, const PageSetup& setup);
// Sets a column's width (counted from 1) in the spreadsheet's character units; it wins over fitting.
void SetColumnWidth(ExcelRef& xl, int sheet, int firstColumn, int lastColumn, double width);
// Sets a row's height (counted from 1) in points.
void SetRowHeight(ExcelRef& xl, int sheet, int row, double height);
// One text over a merged block of cells (columns and rows counted from 1), in the flags' format; the
// text is written as text, or as a number when it reads as one and asText is not set.
void MergeCells(ExcelRef& xl, int sheet, int firstColumn, int firstRow, int lastColumn, int lastRow, const QString& text,
                const CellFlags& flags);
// An empty cell in the flags' format (a border of a table's empty cell).
void WriteBlank(ExcelRef& xl, int sheet, int column, int row, const CellFlags& flags);
// The number format of money cells: grouped thousands, two decimals.
extern const char* const kMoneyFormat;
// 0 keeps the workbook hidden (nothing to do while filling); 1 saves it and opens it with the desktop's
// spreadsheet program (opened() tells whether one took it). A failed save is refused, and neither the
// broken file nor the workbook stays.
void ExcelVisible(int flag, ExcelRef& xl);
// What the user is told when a saved workbook was not taken by any program: where the file is.
// Empty when there is nothing to tell.
QString NotOpenedNotice(const ExcelRef& xl);
// Short form, on the module-level reference: an empty text writes nothing; a text that reads as a
// number becomes a number cell; anything else a text cell.
void ExcelWriteCell(int sheet, int column, int row, const QString& text);
// Long form: as-text stores the text in a text-format cell; fitColumn fits the column's width to its
// widest text; bold is set on every written cell, true or false. A sheet, row or column the workbook
// does not have is refused, naming them; the workbook stays usable.
void ExcelWriteCell(int sheet, int column, int row, const QString& text, bool asText, bool fitColumn, bool bold,
                   ExcelRef& xl);
// The short form on a given reference (exports that take their reference as a parameter).
void ExcelWriteCell(ExcelRef& xl, int sheet, int column, int row, const QString& text);

// Shared by both forms; flags is null for the short form.
void WriteCell(ExcelRef& xl, int sheet, int column, int row, const QString& text, const CellFlags* flags);

// A text the spreadsheet would take as a number when typed: optional sign, digits with at most one
// decimal separator ("," or "."), blanks around it; no grouping, no exponent. Texts with more than
// 15 significant digits stay texts, since a number cell would lose their digits.
bool ReadsAsNumber(const QString& text, double* value = nullptr);
// Column width (in the spreadsheet's character units) that shows the text whole.
double TextWidth(const QString& text, bool bold);

// The export folder: the setter's folder, else $TABEL_EXPORT_DIR, else the folder the user chose
// (kept in the program's settings), else <documents>/Табель Excel.
QString ExportDir();
// For this run only; an empty folder returns to the environment, the user's choice or the default.
// Answers the folder set before (empty when none was), so that a caller can put it back.
QString SetExportDir(const QString& dir);
// The user's choice, kept for later runs; an empty folder forgets it.
void SaveExportDir(const QString& dir);

// Opens a saved workbook for the user; answers false when no program took it. The default uses the
// desktop's association for the file (QDesktopServices); tests replace it so nothing is launched.
using OpenFileHook = std::function<bool(const QString& path)>;
OpenFileHook SetOpenFileHook(OpenFileHook hook);

// Writes a workbook onto path without showing it: fill writes it through the bridge (and saves it
// with ExcelVisible) in a folder of its own beside the target, and the finished file replaces the
// target in one rename, so that a failure never leaves half a file there. The export folder and the
// open hook are given back afterwards. Refusals (db::Refused): the folder cannot be written, or the
// workbook was not saved or not moved (failedText with the path).
void WriteWorkbookFile(const QString& path, const QString& failedText, const std::function<void(ExcelRef& xl)>& fill);

}  // namespace excel
