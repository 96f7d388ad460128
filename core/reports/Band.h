#pragma once
// The band engine: a report is defined as bands of items over a table of rows and laid out into
// prepared pages (reports/PageModel.h), which one painter draws for the preview, the printer and PDF
// (reports/ReportPainter.h).
//
// Bands, in printing order:
//   report header     once, at the start (with the first row, if any)
//   group headers     when the group's key changes, outer groups first (with the group's first row)
//   detail            once per row
//   group footers     after the group's last row, inner groups first (with that last row)
//   report footer     once, at the end (with the last row, if any)
//   page header       at the top of every page after the first (the column headings a continued page
//                     repeats; the first page has them in the report header); none by default
//   page footer       at the bottom of every page; by default the page number at the right edge
// A report without rows still prints its report header, report footer and page footer.
//
// Pages: A4, portrait or landscape, margins of 10 mm. A band is never split: one that does not fit
// below the last band goes to the next page; group headers go along with the band that follows them.
// A group kept together (Group::keepTogether) starts on a new page when the whole of it (headers,
// rows, footers) does not fit below the last band but fits on an empty page.
//
// Items sit in their band at millimetre positions from the band's top-left corner: labels, fields
// (a column of the row), expressions (callables over the row and the band's sums), the page number,
// boxes and horizontal or vertical rules, solid or dotted. A text has a font size, bold or not, an
// alignment in its rectangle and a display mask: "#0.00", "#0.000", "#0" or none (the plain form).
// Masks round halves away from zero.
//
// Sums: a band declares the sums its expressions read (Context::sum). Every detail row adds to
// every sum; a sum of a group footer starts again after each printing of that footer (it covers the
// group), a sum of any other band is never reset (the report footer's sums cover the whole report).
// Numbers are exact decimals (db/Decimal.h); IF is an ordinary conditional in the callable.
//
// Example: the amounts of each worker and of everybody, with and without the factor of 1.2.
//
//   reports::ReportDefinition def(QPageLayout::Portrait);
//   def.title = QStringLiteral("Отчет по рабочим");
//   def.reportHeader().setHeight(8).label(0, 0, 190, 8, def.title).bold().size(12);
//   reports::Group& worker = def.group(QStringLiteral("fio"));
//   worker.header.setHeight(6).field(0, 0, 120, 6, QStringLiteral("fio")).bold();
//   def.detail().setHeight(5).field(130, 0, 30, 5, QStringLiteral("summa")).right().mask(QStringLiteral("#0.000"));
//   worker.footer.setHeight(6).sum(QStringLiteral("summa"))
//       .expr(130, 0, 30, 6, [](const reports::Context& c) { return c.sum(QStringLiteral("summa")); })
//       .right().mask(QStringLiteral("#0.00"));
//   worker.footer.expr(160, 0, 30, 6, [](const reports::Context& c) {
//       return c.sum(QStringLiteral("summa")) / db::Decimal(12, 1); }).right().mask(QStringLiteral("#0.00"));
//   def.reportFooter().setHeight(8).sum(QStringLiteral("summa")).box(0, 0, 190, 8);
//   def.reportFooter().expr(130, 0, 30, 8, [](const reports::Context& c) { return c.sum(QStringLiteral("summa")); })
//       .bold().right().mask(QStringLiteral("#0.00"));
//
//   db::Dataset q(conn); … (its statement and parameters)
//   reports::PreparedReport pages = reports::Prepare(def, reports::Table::Read(q));
//   reports::Dump(pages);                          // the text the tests compare
//   reports::WritePdf(pages, path);                // reports/ReportPainter.h
//   ui::ShowReportPreview(pages, parentWindow);    // ui/ReportPreview.h
#include "core/reports/PageModel.h"
#include "core/reports/ReportValue.h"

#include <QPageLayout>
#include <deque>
#include <functional>
#include <limits>
#include <memory>

namespace reports {

class Layout;

// What an expression sees: the current row (in a footer the group's last row; none in the report
// header and footer of a report without rows, where every column reads null) and the sums of the
// band being printed.
class Context {
public:
    bool hasRow() const { return m_row >= 0; }
    // A column of the current row; throws ReportError for a column the table does not have.
    Value value(const QString& column) const;
    // The column as a number: null counts 0; a text throws ReportError.
    Decimal num(const QString& column) const { return value(column).number(); }
    QString text(const QString& column) const { return value(column).text(); }
    bool isNull(const QString& column) const { return value(column).isNull(); }
    // The rows' column by its number, for an expression that reads many columns on every row: found
    // once with column() (which throws ReportError for a column the table does not have), then read
    // with cell(), null before the first row. rows() tells when the table, and so the numbers, changed.
    int column(const QString& name) const;
    const Value& cell(int column) const;
    const Table* rows() const { return m_table; }
    // A sum the band declared; throws ReportError for any other name.
    Decimal sum(const QString& name) const;
    int page() const { return m_page; }

private:
    friend class Layout;
    const Table* m_table = nullptr;
    int m_row = -1;
    int m_page = 1;
    const std::vector<QString>* m_sumNames = nullptr;
    const std::vector<Decimal>* m_sums = nullptr;
};

using Expr = std::function<Value(const Context&)>;
using Condition = std::function<bool(const Context&)>;

// One item of a band. The setters answer the item, so that they chain after the Band call that made it.
class Item {
public:
    Item& bold(bool on = true) { m_bold = on; return *this; }
    Item& size(double pt) { m_pointSize = pt; return *this; }
    Item& align(Qt::Alignment a) { m_align = a; return *this; }
    Item& left() { return align(Qt::AlignLeft | Qt::AlignVCenter); }
    Item& center() { return align(Qt::AlignHCenter | Qt::AlignVCenter); }
    Item& right() { return align(Qt::AlignRight | Qt::AlignVCenter); }
    // "#0.00", "#0.000", "#0" or "" (plain); throws ReportError for any other mask.
    Item& mask(const QString& m) { m_mask = Mask::Parse(m); return *this; }
    // Rules and boxes: dotted instead of solid, grey instead of black, the line's width.
    Item& dotted() { m_line = LineStyle::Dotted; return *this; }
    Item& grey() { m_grey = true; return *this; }
    Item& width(double mm) { m_lineWidth = Tenths(mm); return *this; }

private:
    friend class Band;
    friend class Layout;
    enum class Source { Label, Field, Expression, PageNumber, None };
    ItemKind m_kind = ItemKind::Text;
    Source m_source = Source::None;
    QString m_label;  // the label's text or the field's column
    Expr m_expr;
    int m_x = 0, m_y = 0, m_w = 0, m_h = 0;  // tenths of a millimetre within the band
    double m_pointSize = 0;                   // 0: the report's size
    bool m_bold = false;
    Qt::Alignment m_align = Qt::AlignLeft | Qt::AlignVCenter;
    Mask m_mask;
    LineStyle m_line = LineStyle::Solid;
    int m_lineWidth = 2;
    bool m_grey = false;
};

class Band {
public:
    Band& setHeight(double mm) { m_height = Tenths(mm); return *this; }
    int height() const { return m_height; }  // tenths of a millimetre

    // Texts: a fixed label, a column of the row, a computed value, the page number.
    Item& label(double x, double y, double w, double h, const QString& text);
    Item& field(double x, double y, double w, double h, const QString& column);
    Item& expr(double x, double y, double w, double h, Expr e);
    Item& pageNumber(double x, double y, double w, double h);
    // A frame, a horizontal rule (y is its height in the band) and a vertical rule.
    Item& box(double x, double y, double w, double h);
    Item& hline(double x, double y, double w);
    Item& vline(double x, double y, double h);

    // Declares a sum for this band's expressions: of a column (named after it), or of an expression.
    Band& sum(const QString& column);
    Band& sum(const QString& name, Expr of);
    // The band prints only when the condition holds for its row.
    Band& printWhen(Condition c) { m_when = std::move(c); return *this; }

private:
    friend class Layout;
    Item& add(ItemKind kind, double x, double y, double w, double h);
    int m_height = 0;
    std::deque<Item> m_items;
    std::vector<QString> m_sumNames;
    std::vector<Expr> m_sumOf;
    std::vector<QString> m_sumColumns;  // per sum: the column it adds up, empty for an expression's
    Condition m_when;
};

// A group breaks when its key changes from one row to the next; the rows come sorted by it.
struct Group {
    QString name;  // shown in the dump: "group-header:<name>"
    Expr key;
    // The columns it breaks on, read straight from the rows (empty for a computed key); with more than
    // one, the columns compare as their texts, as a key written as their texts joined would.
    QStringList keyColumns;
    Band header, footer;
    bool keepTogether = false;  // not split over pages when it fits on one
};

class ReportDefinition {
public:
    explicit ReportDefinition(QPageLayout::Orientation orientation = QPageLayout::Portrait);

    QString title;
    QString fontFamily = QStringLiteral("Arial");
    double pointSize = 8;   // of every text that does not set its own
    QString decimalPoint;   // empty: the user's (QLocale's default)

    QPageLayout::Orientation orientation() const { return m_orientation; }
    // The width and height between the margins, in millimetres (190 × 277 upright, 277 × 190 turned).
    double contentWidth() const;
    double contentHeight() const;

    Band& reportHeader() { return m_reportHeader; }
    // A group breaking on a column, or on any key; groups nest in the order they are added.
    Group& group(const QString& column);
    Group& group(const QString& name, Expr key);
    // A group breaking when the text of any of the columns changes (the name for the dump).
    Group& group(const QString& name, const QStringList& columns);
    Band& detail() { return m_detail; }
    Band& reportFooter() { return m_reportFooter; }
    // Comes with the page number at the right edge (6 mm high); may be changed or emptied.
    Band& pageFooter() { return m_pageFooter; }
    // Empty unless set: printed at the top of every page but the first, with the row printed last.
    Band& pageHeader() { return m_pageHeader; }

private:
    friend class Layout;
    QPageLayout::Orientation m_orientation;
    Band m_reportHeader, m_detail, m_reportFooter, m_pageFooter, m_pageHeader;
    std::deque<Group> m_groups;
};

// Lays the rows out into pages. Throws ReportError for a definition that cannot be laid out (an
// unknown column, a band higher than a page) and whatever an expression throws.
PreparedReport Prepare(const ReportDefinition& def, const Table& rows);

// The pages a preview lays out before it shows: what its view holds at first.
constexpr int kPagesShownFirst = 2;

// A report laid out page by page as its pages are wanted: the preview shows the first pages while the
// rest are still to be made. The pages come out the same as Prepare makes them.
class PageMaker {
public:
    // Checks the definition against the rows as Prepare does (ReportError); lays nothing out yet.
    PageMaker(ReportDefinition def, Table rows);
    // A report already laid out.
    explicit PageMaker(PreparedReport finished);
    ~PageMaker();
    PageMaker(const PageMaker&) = delete;
    PageMaker& operator=(const PageMaker&) = delete;

    // Lays rows out until at least count pages are finished, or the report is done.
    void makePages(int count);
    void finish() { makePages(std::numeric_limits<int>::max()); }
    bool done() const;
    // The pages finished so far (every page once done); they do not change any more.
    int finishedPages() const;
    // The pages so far: the first finishedPages() are final, a page after them is still in the making.
    const PreparedReport& report() const;
    // Lays out the rest and hands the whole report over; the maker is left empty.
    PreparedReport takeAll();

private:
    struct Parts;
    std::unique_ptr<Parts> m_parts;
};

}  // namespace reports
