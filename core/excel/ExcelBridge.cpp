/*
 * Writes .xlsx workbooks through libxlsxwriter behind 1-based sheet, column and row numbers,
 * turning every failure into db::Refused with the text the user sees. ExcelOpen reserves an empty,
 * uniquely named file in the export folder and starts a workbook on it. WriteCell and the other
 * writers fill it, while ExcelRef caches one format per flag combination and tracks the widest
 * text of each column. ExcelVisible(1) applies the fitted widths, saves, and passes the path to
 * the open hook. After a save the workbook handle and its sheets are gone, so the writers are
 * refused until the next ExcelOpen. The export-folder override and the open hook are process-wide
 * statics, which WriteWorkbookFile swaps only for the length of one fill.
 */
#include "core/excel/ExcelBridge.h"
#include "db/DbError.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDesktopServices>
#include <QSettings>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QRegularExpression>
#include <charconv>
#include <string>
#include <QStandardPaths>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QUrl>
#include <xlsxwriter.h>

#include <cerrno>
#include <cstring>

namespace excel {

namespace {

// Empty means no override; ExportDir then falls back to the environment, the settings and the
// default folder.
QString& ExportDirOverride() {
    static QString dir;
    return dir;
}

bool DefaultOpenFile(const QString& path) {
    // without a desktop session (the command line) there is nobody to open it for
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

// A single hook for the whole process, replaced through SetOpenFileHook.
OpenFileHook& OpenHook() {
    static OpenFileHook hook = DefaultOpenFile;
    return hook;
}

// Characters a file name cannot hold become underscores, e.g. "a/b" gives "a_b"; a blank base
// gives "Книга".
QString SafeFileBase(QString base) {
    base = base.trimmed();
    if (base.isEmpty()) base = QStringLiteral("Книга");
    static const QRegularExpression bad(QStringLiteral("[\\\\/:*?\"<>|\\x00-\\x1f]"));
    base.replace(bad, QStringLiteral("_"));
    return base;
}

// Creates a new empty file for the workbook, so that no other export takes its name.
QString CreateWorkbookFile(const QString& dir, const QString& base) {
    const QString stem = dir + QLatin1Char('/') + base + QLatin1Char(' ') +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH-mm-ss"));
    // Tries "stem.xlsx", then "stem (2).xlsx" and so on up to "(999)"; the name carries the time
    // to the second, so clashes come only from exports within the same second.
    for (int n = 1; n < 1000; ++n) {
        const QString path = n == 1 ? stem + QStringLiteral(".xlsx") : stem + QStringLiteral(" (%1).xlsx").arg(n);
        QFile f(path);
        // NewOnly fails when the file exists, so two exports can never take the same name.
        if (f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return path;
        // The open failed although no file is there, so a different name will not help.
        if (!QFile::exists(path)) return QString();  // the folder refuses it
    }
    return QString();
}

// Relative widths of characters against a digit, for the spreadsheet's default font.
double CharWidthOf(QChar c) {
    static const QString narrow = QStringLiteral(".,:;'!|`iljI ");
    static const QString slim = QStringLiteral("ftr()[]{}-\"/\\");
    static const QString wide = QStringLiteral("mwMWшщжмюыШЩЖМЮЫ@%");
    if (c.isDigit()) return 1.0;
    if (narrow.contains(c)) return 0.5;
    if (slim.contains(c)) return 0.65;
    if (wide.contains(c)) return c.isUpper() ? 1.6 : 1.45;
    if (c.isUpper()) return 1.2;
    return 1.0;
}

// The widths of the characters up to the end of Cyrillic, worked out once: a cell's width is summed
// for every cell written.
double CharWidth(QChar c) {
    // 0x500 entries cover every code point up to U+04FF; the table is filled on first use.
    static const std::vector<double> table = [] {
        std::vector<double> t(0x500);
        for (size_t i = 0; i < t.size(); ++i) t[i] = CharWidthOf(QChar(char16_t(i)));
        return t;
    }();
    // Characters past the table are measured afresh on each call.
    return c.unicode() < table.size() ? table[c.unicode()] : CharWidthOf(c);
}

}  // namespace

// Discarding on destruction removes the placeholder file of a workbook that was never saved.
ExcelRef::~ExcelRef() { discard(); }

// After a successful save m_wb is already null, so the library free and the file removal are both
// skipped and the saved file stays.
void ExcelRef::discard() {
    if (m_wb) {
        lxw_workbook_free(m_wb);
        m_wb = nullptr;
        // the unsaved workbook's file is only our empty placeholder
        if (!m_saved && !m_path.isEmpty()) QFile::remove(m_path);
    }
    m_sheets.clear();
    m_formats.clear();
    m_widths.clear();
    m_fixed.clear();
    m_path.clear();
    m_saved = false;
    m_opened = false;
}

const char* const kMoneyFormat = "#,##0.00";

// The key packs each look into one bit, e.g. asText with bold gives 1|2 = 3; fitColumn is not in
// the key because it changes no look, so cells that differ only in fitting share a format.
lxw_format* ExcelRef::format(const CellFlags& flags) {
    const int key = (flags.asText ? 1 : 0) | (flags.bold ? 2 : 0) | (flags.money ? 4 : 0) | (flags.border ? 8 : 0) |
                    (flags.centred ? 16 : 0);
    lxw_format*& f = m_formats[key];
    if (!f) {
        f = workbook_add_format(m_wb);
        // A failed add leaves a null entry in the map, so the next call for the same flags tries
        // again.
        if (!f) return nullptr;
        // Text format wins over money when both are set.
        if (flags.asText) format_set_num_format(f, "@");
        else if (flags.money) format_set_num_format(f, kMoneyFormat);
        if (flags.bold) format_set_bold(f);
        if (flags.border) format_set_border(f, LXW_BORDER_THIN);
        if (flags.centred) {
            format_set_align(f, LXW_ALIGN_CENTER);
            format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
            format_set_text_wrap(f);
        }
    }
    return f;
}

// Called by the writers both for the lookup and to refuse: a missing workbook (unopened or already
// saved) counts as a bad sheet number.
lxw_worksheet* ExcelRef::sheet(int sheet, const QString& detail) const {
    // a saved workbook is closed: its sheets can no longer be reached
    if (!m_wb || sheet < 1 || sheet > int(m_sheets.size()))
        throw db::Refused(detail, QString(), QStringLiteral("Ошибочный номер листа Microsoft Excel"));
    return m_sheets[size_t(sheet - 1)];
}

ExcelRef& ModuleExcel() {
    static ExcelRef ref;
    return ref;
}

// Falls back through the override, $TABEL_EXPORT_DIR, the saved setting, and then the documents
// folder (or home when there is none).
QString ExportDir() {
    if (!ExportDirOverride().isEmpty()) return ExportDirOverride();
    const QString env = qEnvironmentVariable("TABEL_EXPORT_DIR");
    if (!env.isEmpty()) return env;
    const QString saved = QSettings().value(QStringLiteral("excel/exportDir")).toString();
    if (!saved.isEmpty()) return saved;
    QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (docs.isEmpty()) docs = QDir::homePath();
    return docs + QStringLiteral("/Табель Excel");
}

QString SetExportDir(const QString& dir) {
    QString old = ExportDirOverride();
    ExportDirOverride() = dir;
    return old;
}

void SaveExportDir(const QString& dir) {
    QSettings settings;
    if (dir.isEmpty()) settings.remove(QStringLiteral("excel/exportDir"));
    else settings.setValue(QStringLiteral("excel/exportDir"), dir);
}

// An empty hook restores the default instead of being stored, so OpenHook() is always callable;
// the previous hook is returned so a caller can put it back.
OpenFileHook SetOpenFileHook(OpenFileHook hook) {
    OpenFileHook old = std::move(OpenHook());
    OpenHook() = hook ? std::move(hook) : OpenFileHook(DefaultOpenFile);
    return old;
}

// Example: "a/b*" becomes "a b " and then "a b" after simplified().
QString SheetName(const QString& text) {
    static const QRegularExpression bad(QStringLiteral("[\\[\\]:*?/\\\\\\x00-\\x1f]"));
    QString name = QString(text).replace(bad, QStringLiteral(" ")).simplified();
    // a name may not start or end with an apostrophe
    while (name.startsWith(QLatin1Char('\'')) || name.endsWith(QLatin1Char('\''))) {
        if (name.startsWith(QLatin1Char('\''))) name.remove(0, 1);
        else name.chop(1);
    }
    // Cutting at 31 can leave a blank at the end, which trimmed() removes.
    name = name.left(31).trimmed();
    return name.isEmpty() ? QStringLiteral("Лист1") : name;
}

void ExcelOpen(ExcelRef& xl, const QString& fileBase, const QString& sheetName) {
    // Discarding first means a workbook left unsaved by an earlier fill loses its placeholder file
    // before the new one is created.
    xl.discard();
    const QString dir = ExportDir();
    QString path;
    if (QDir().mkpath(dir)) path = CreateWorkbookFile(QDir(dir).absolutePath(), SafeFileBase(fileBase));
    lxw_workbook* wb = path.isEmpty() ? nullptr : workbook_new(QFile::encodeName(path).constData());
    lxw_worksheet* ws = wb ? workbook_add_worksheet(wb, SheetName(sheetName).toUtf8().constData()) : nullptr;
    // Any failed step frees what was made and removes the reserved file.
    if (!ws) {
        if (wb) lxw_workbook_free(wb);
        if (!path.isEmpty()) QFile::remove(path);
        throw db::Refused(QStringLiteral("Ошибка открытия файла Microsoft Excel."));
    }
    // The fields are set only after every step has succeeded, so a refused open leaves the
    // reference empty.
    xl.m_path = path;
    xl.m_wb = wb;
    xl.m_sheets = {ws};
}

// Flag 0 does nothing. A second ExcelVisible(1) after a save skips the save and only calls the
// open hook again.
void ExcelVisible(int flag, ExcelRef& xl) {
    if (xl.isEmpty() || flag == 0) return;
    if (!xl.m_saved) {
        // Fitted widths (0 or above) are applied only to columns that SetColumnWidth did not fix.
        for (size_t sheet = 0; sheet < xl.m_widths.size(); ++sheet) {
            const std::vector<double>& fitted = xl.m_widths[sheet].fitted;
            for (size_t column = 0; column < fitted.size(); ++column)
                if (fitted[column] >= 0 && !xl.m_fixed.count({int(sheet), int(column)}))
                    worksheet_set_column(xl.m_sheets[sheet], lxw_col_t(column), lxw_col_t(column), fitted[column], nullptr);
        }
        // errno is cleared so that a nonzero value afterwards comes from the close itself.
        errno = 0;
        const lxw_error err = workbook_close(xl.m_wb);  // frees the workbook in every case
        const int sysErr = errno;
        xl.m_wb = nullptr;
        if (err != LXW_NO_ERROR) {
            const QString path = xl.m_path;
            // The explicit removal is needed because m_wb is already null here, so discard() would
            // skip its own removal of the file.
            QFile::remove(path);  // a part-written file is no workbook
            xl.discard();
            // The system's error text is preferred, since it names the cause (a full disk, for
            // example); otherwise the library's text is used.
            const QString reason = sysErr ? QString::fromLocal8Bit(std::strerror(sysErr))
                                          : QString::fromUtf8(lxw_strerror(err));
            throw db::Refused(QStringLiteral("Ошибка сохранения файла Microsoft Excel.\n%1\n%2")
                                  .arg(QDir::toNativeSeparators(path), reason));
        }
        // The format pointers belonged to the freed workbook, so they are dropped along with the
        // sheets.
        xl.m_saved = true;
        xl.m_sheets.clear();
        xl.m_formats.clear();
    }
    xl.m_opened = OpenHook()(xl.m_path);
}

// Only a saved workbook that no program took gives a notice; everything else gives an empty text.
QString NotOpenedNotice(const ExcelRef& xl) {
    if (!xl.saved() || xl.opened()) return QString();
    return QStringLiteral("Книга сохранена в файле\n%1\nОткройте её программой для работы с таблицами.")
        .arg(QDir::toNativeSeparators(xl.filePath()));
}

// An empty text writes nothing and is not counted for the column's width.
void WriteCell(ExcelRef& xl, int sheet, int column, int row, const QString& text, const CellFlags* flags) {
    if (text.isEmpty()) return;
    // the refusal's text is made only when there is one: a cell is written thousands of times a second
    const auto detail = [&] { return QStringLiteral("Ошибка при записи: лист %1, столбец %2, строка %3").arg(sheet).arg(column).arg(row); };
    // Called only for its refusal; the lookup on the next line is then known to be in range.
    if (!xl.m_wb || sheet < 1 || sheet > int(xl.m_sheets.size())) xl.sheet(sheet, detail());
    lxw_worksheet* ws = xl.m_sheets[size_t(sheet - 1)];
    lxw_error err = LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE;
    // Rows and columns are 1-based here and shifted to the library's 0-based indexes; an index out
    // of range keeps the preset error and is refused.
    if (row >= 1 && row <= LXW_ROW_MAX && column >= 1 && column <= LXW_COL_MAX) {
        // a cell with no look of its own (only fitting its column) is written without a format
        const bool looks = flags && (flags->asText || flags->bold || flags->money || flags->border || flags->centred);
        lxw_format* fmt = looks ? xl.format(*flags) : nullptr;
        double number = 0;
        // A format that cannot be made is treated as a failed allocation, so the cell is refused
        // rather than written without its look.
        if (looks && !fmt) err = LXW_ERROR_MEMORY_MALLOC_FAILED;
        else if (!(flags && flags->asText) && ReadsAsNumber(text, &number))
            err = worksheet_write_number(ws, lxw_row_t(row - 1), lxw_col_t(column - 1), number, fmt);
        else
            err = worksheet_write_string(ws, lxw_row_t(row - 1), lxw_col_t(column - 1), text.toUtf8().constData(), fmt);
    }
    if (err != LXW_NO_ERROR) {
        throw db::Refused(detail(), QString(), QStringLiteral("Ошибка Microsoft Excel"));
    }
    if (xl.m_widths.size() < size_t(sheet)) xl.m_widths.resize(size_t(sheet));
    ExcelRef::ColumnWidths& widths = xl.m_widths[size_t(sheet - 1)];
    // A new column slot starts with widest 0 and fitted -1, meaning not fitted.
    if (widths.widest.size() < size_t(column)) {
        widths.widest.resize(size_t(column), 0.0);
        widths.fitted.resize(size_t(column), -1.0);
    }
    double& widest = widths.widest[size_t(column - 1)];
    widest = qMax(widest, TextWidth(text, flags && flags->bold));
    // fitted takes the widest text so far only when this cell asks for it: "12" written with
    // fitColumn gives 2×1+1 = 3, and a wider text written later without it leaves the fitted width
    // at 3.
    if (flags && flags->fitColumn) widths.fitted[size_t(column - 1)] = widest;
}

void SetPageSetup(ExcelRef& xl, int sheet, const PageSetup& setup) {
    lxw_worksheet* ws = xl.sheet(sheet, QStringLiteral("Ошибка параметров страницы: лист %1").arg(sheet));
    // Margins are left, right, top and bottom, in the library's units (inches).
    worksheet_set_paper(ws, 9);  // A4
    worksheet_set_margins(ws, 0.4, 0.4, 0.5, 0.5);
    if (setup.landscape) worksheet_set_landscape(ws);
    else worksheet_set_portrait(ws);
    // One page wide with 0 for height, so the sheet may run over any number of pages tall.
    if (setup.fitWidth) worksheet_fit_to_pages(ws, 1, 0);
    // A row range that is missing or reversed is skipped without a refusal; only a library failure
    // is refused.
    if (setup.repeatFirstRow >= 1 && setup.repeatLastRow >= setup.repeatFirstRow &&
        worksheet_repeat_rows(ws, lxw_row_t(setup.repeatFirstRow - 1), lxw_row_t(setup.repeatLastRow - 1)) != LXW_NO_ERROR)
        throw db::Refused(QStringLiteral("Ошибка параметров страницы: строки %1–%2").arg(setup.repeatFirstRow).arg(setup.repeatLastRow),
                          QString(), QStringLiteral("Ошибка Microsoft Excel"));
}

void SetColumnWidth(ExcelRef& xl, int sheet, int firstColumn, int lastColumn, double width) {
    const QString detail = QStringLiteral("Ошибка ширины столбца: лист %1, столбцы %2–%3").arg(sheet).arg(firstColumn).arg(lastColumn);
    lxw_worksheet* ws = xl.sheet(sheet, detail);
    if (firstColumn < 1 || lastColumn < firstColumn || lastColumn > LXW_COL_MAX ||
        worksheet_set_column(ws, lxw_col_t(firstColumn - 1), lxw_col_t(lastColumn - 1), width, nullptr) != LXW_NO_ERROR)
        throw db::Refused(detail, QString(), QStringLiteral("Ошибка Microsoft Excel"));
    // Recording the width in m_fixed keeps ExcelVisible from replacing it with a fitted width.
    for (int c = firstColumn; c <= lastColumn; ++c) xl.m_fixed[{sheet - 1, c - 1}] = width;
}

void SetRowHeight(ExcelRef& xl, int sheet, int row, double height) {
    const QString detail = QStringLiteral("Ошибка высоты строки: лист %1, строка %2").arg(sheet).arg(row);
    lxw_worksheet* ws = xl.sheet(sheet, detail);
    if (row < 1 || row > LXW_ROW_MAX || worksheet_set_row(ws, lxw_row_t(row - 1), height, nullptr) != LXW_NO_ERROR)
        throw db::Refused(detail, QString(), QStringLiteral("Ошибка Microsoft Excel"));
}

void MergeCells(ExcelRef& xl, int sheet, int firstColumn, int firstRow, int lastColumn, int lastRow, const QString& text,
                const CellFlags& flags) {
    const QString detail = QStringLiteral("Ошибка при записи: лист %1, столбцы %2–%3, строки %4–%5")
                               .arg(sheet).arg(firstColumn).arg(lastColumn).arg(firstRow).arg(lastRow);
    lxw_worksheet* ws = xl.sheet(sheet, detail);
    lxw_format* fmt = xl.format(flags);
    lxw_error err = LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE;
    // The block must cover more than one cell; a single cell, a reversed range or a missing format
    // is refused.
    if (fmt && firstRow >= 1 && firstColumn >= 1 && lastRow <= LXW_ROW_MAX && lastColumn <= LXW_COL_MAX &&
        (lastRow > firstRow || lastColumn > firstColumn) && lastRow >= firstRow && lastColumn >= firstColumn) {
        // The range is merged empty, and the text is then written into its top-left cell in the
        // same format.
        err = worksheet_merge_range(ws, lxw_row_t(firstRow - 1), lxw_col_t(firstColumn - 1), lxw_row_t(lastRow - 1),
                                    lxw_col_t(lastColumn - 1), "", fmt);
        double number = 0;
        if (err == LXW_NO_ERROR && !text.isEmpty()) {
            if (!flags.asText && ReadsAsNumber(text, &number))
                err = worksheet_write_number(ws, lxw_row_t(firstRow - 1), lxw_col_t(firstColumn - 1), number, fmt);
            else
                err = worksheet_write_string(ws, lxw_row_t(firstRow - 1), lxw_col_t(firstColumn - 1), text.toUtf8().constData(), fmt);
        }
    }
    if (err != LXW_NO_ERROR) throw db::Refused(detail, QString(), QStringLiteral("Ошибка Microsoft Excel"));
}

void WriteBlank(ExcelRef& xl, int sheet, int column, int row, const CellFlags& flags) {
    const QString detail = QStringLiteral("Ошибка при записи: лист %1, столбец %2, строка %3").arg(sheet).arg(column).arg(row);
    lxw_worksheet* ws = xl.sheet(sheet, detail);
    // A format is always made, even for all-false flags (key 0), because a blank cell without one
    // would carry nothing.
    lxw_format* fmt = xl.format(flags);
    if (!fmt || row < 1 || row > LXW_ROW_MAX || column < 1 || column > LXW_COL_MAX ||
        worksheet_write_blank(ws, lxw_row_t(row - 1), lxw_col_t(column - 1), fmt) != LXW_NO_ERROR)
        throw db::Refused(detail, QString(), QStringLiteral("Ошибка Microsoft Excel"));
}

// flags is null here, so the short form never fits a column, although widths are still tracked.
void ExcelWriteCell(int sheet, int column, int row, const QString& text) {
    WriteCell(ModuleExcel(), sheet, column, row, text, nullptr);
}

void ExcelWriteCell(ExcelRef& xl, int sheet, int column, int row, const QString& text) {
    WriteCell(xl, sheet, column, row, text, nullptr);
}

void ExcelWriteCell(int sheet, int column, int row, const QString& text, bool asText, bool fitColumn, bool bold,
                   ExcelRef& xl) {
    // Aggregate order is asText, fitColumn, bold, matching the parameters; the looks for printed
    // workbooks stay false.
    const CellFlags flags{asText, fitColumn, bold};
    WriteCell(xl, sheet, column, row, text, &flags);
}

// Example " -12,50 ": the sign is negative, the whole part is "12" and the fraction "50", there
// are 3 significant digits, and the result is -12.5. ",5" reads as 0.5, "5," as 5, and "," alone
// is refused.
bool ReadsAsNumber(const QString& text, double* value) {
    // blanks, an optional sign, ASCII digits with at most one "," or "." among or after them, blanks
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n && text[i].isSpace()) ++i;
    bool negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
    const auto digitsFrom = [&](qsizetype from) {
        qsizetype j = from;
        while (j < n && text[j] >= u'0' && text[j] <= u'9') ++j;
        return j;
    };
    const qsizetype wholeBegin = i, wholeEnd = digitsFrom(i);
    qsizetype fracBegin = wholeEnd, fracEnd = wholeEnd;
    if (wholeEnd < n && (text[wholeEnd] == u'.' || text[wholeEnd] == u',')) {
        fracBegin = wholeEnd + 1;
        fracEnd = digitsFrom(fracBegin);
    }
    i = fracEnd;
    while (i < n && text[i].isSpace()) ++i;
    // Text left after the number, or no digits at all, is refused.
    if (i != n || (wholeBegin == wholeEnd && fracBegin == fracEnd)) return false;
    // significant digits: the whole part and the fraction together, without leading and trailing zeros
    // (at most 15 of them: the double holds them all)
    const auto digit = [&](qsizetype k) {  // k-th digit of the whole part and fraction together
        const qsizetype wholeLen = wholeEnd - wholeBegin;
        return char(text[k < wholeLen ? wholeBegin + k : fracBegin + (k - wholeLen)].unicode());
    };
    const qsizetype total = (wholeEnd - wholeBegin) + (fracEnd - fracBegin);
    qsizetype first = 0, last = total - 1;
    while (first < total && digit(first) == '0') ++first;
    while (last >= first && digit(last) == '0') --last;
    // An all-zero text such as "000" has no significant digits and is accepted.
    if (first < total && last - first + 1 > 15) return false;
    if (value) {
        // whole part, point, fraction, read the same in every locale; the digits kept on the stack
        // unless the text is long (zeros around the significant digits)
        char small[64];
        std::string big;
        char* c = small;
        // The extra room covers the point and a '0' added for an empty whole part or fraction.
        if (total + 3 > qsizetype(sizeof small)) {
            big.resize(size_t(total + 3));
            c = big.data();
        }
        qsizetype n = 0;
        if (wholeBegin == wholeEnd) c[n++] = '0';
        for (qsizetype j = wholeBegin; j < wholeEnd; ++j) c[n++] = char(text[j].unicode());
        c[n++] = '.';
        if (fracBegin == fracEnd) c[n++] = '0';
        for (qsizetype j = fracBegin; j < fracEnd; ++j) c[n++] = char(text[j].unicode());
        double v = 0;
        // from_chars ignores the locale, so '.' is always the point.
        std::from_chars(c, c + n, v);
        // Zero is not negated, so "-0" gives 0 rather than -0.
        if (negative && v != 0) v = -v;
        *value = v;
    }
    return true;
}

// Example "ab\ncde": the lines measure 2 and 3, so the widest is 3 and the width is 4 (4.3 when
// bold); the result is kept between 1 and 255.
double TextWidth(const QString& text, bool bold) {
    double widest = 0, w = 0;  // of the widest line, of the line so far
    for (const QChar c : text) {
        if (c == u'\n') {
            widest = qMax(widest, w);
            w = 0;
        } else {
            w += CharWidth(c);
        }
    }
    widest = qMax(widest, w);
    const double width = widest * (bold ? 1.1 : 1.0) + 1.0;  // plus the cell's margins
    return qBound(1.0, width, 255.0);
}

void WriteWorkbookFile(const QString& path, const QString& failedText, const std::function<void(ExcelRef& xl)>& fill) {
    const QFileInfo target(path);
    // The work folder sits beside the target so that the final rename stays within one file
    // system.
    QTemporaryDir work(target.absolutePath() + QStringLiteral("/.tabel-book-XXXXXX"));
    if (!work.isValid())
        throw db::Refused(QStringLiteral("В папку %1 нельзя записать: %2").arg(target.absolutePath(), work.errorString()));
    const QString oldDir = SetExportDir(work.path());
    const OpenFileHook oldHook = SetOpenFileHook([](const QString&) { return true; });
    // The guard puts the folder and the hook back even when fill or the rename throws.
    const auto restore = qScopeGuard([&] {
        SetExportDir(oldDir);
        SetOpenFileHook(oldHook);
    });
    // xl is destroyed before the guard and the work folder, so an unsaved workbook's file is
    // removed, and the work folder then goes with whatever is left in it.
    ExcelRef xl;
    fill(xl);
    // An unsaved workbook or a failed rename is refused with failedText, whose %1 receives the
    // target path.
    if (!xl.saved() || std::rename(QFile::encodeName(xl.filePath()).constData(), QFile::encodeName(path).constData()) != 0)
        throw db::Refused(failedText.arg(path));
}

}  // namespace excel
