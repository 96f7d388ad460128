#include "core/reports/Band.h"

#include <QLocale>
#include <algorithm>
#include <limits>
#include <map>
#include <optional>

namespace reports {

namespace {
constexpr int kA4Short = 2100, kA4Long = 2970, kMargin = 100;
}  // namespace

// ---- Context

Value Context::value(const QString& column) const {
    const int c = m_table->columnIndex(column);
    if (c < 0) throw ReportError(QStringLiteral("Отчет: нет столбца «%1»").arg(column));
    return m_row >= 0 ? m_table->at(m_row, c) : Value();
}

int Context::column(const QString& name) const {
    const int c = m_table->columnIndex(name);
    if (c < 0) throw ReportError(QStringLiteral("Отчет: нет столбца «%1»").arg(name));
    return c;
}

const Value& Context::cell(int column) const {
    static const Value null;
    return m_row >= 0 ? m_table->at(m_row, column) : null;
}

Decimal Context::sum(const QString& name) const {
    if (m_sumNames)
        for (size_t i = 0; i < m_sumNames->size(); ++i)
            if ((*m_sumNames)[i] == name) return (*m_sums)[i];
    throw ReportError(QStringLiteral("Отчет: в полосе нет суммы «%1»").arg(name));
}

// ---- Band

Item& Band::add(ItemKind kind, double x, double y, double w, double h) {
    Item& it = m_items.emplace_back();
    it.m_kind = kind;
    it.m_x = Tenths(x);
    it.m_y = Tenths(y);
    it.m_w = Tenths(w);
    it.m_h = Tenths(h);
    return it;
}

Item& Band::label(double x, double y, double w, double h, const QString& text) {
    Item& it = add(ItemKind::Text, x, y, w, h);
    it.m_source = Item::Source::Label;
    it.m_label = text;
    return it;
}

Item& Band::field(double x, double y, double w, double h, const QString& column) {
    Item& it = add(ItemKind::Text, x, y, w, h);
    it.m_source = Item::Source::Field;
    it.m_label = column;
    return it;
}

Item& Band::expr(double x, double y, double w, double h, Expr e) {
    Item& it = add(ItemKind::Text, x, y, w, h);
    it.m_source = Item::Source::Expression;
    it.m_expr = std::move(e);
    return it;
}

Item& Band::pageNumber(double x, double y, double w, double h) {
    Item& it = add(ItemKind::Text, x, y, w, h);
    it.m_source = Item::Source::PageNumber;
    return it;
}

Item& Band::box(double x, double y, double w, double h) { return add(ItemKind::Box, x, y, w, h); }
Item& Band::hline(double x, double y, double w) { return add(ItemKind::Line, x, y, w, 0); }
Item& Band::vline(double x, double y, double h) { return add(ItemKind::Line, x, y, 0, h); }

Band& Band::sum(const QString& column) {
    sum(column, [column](const Context& c) { return c.value(column); });
    m_sumColumns.back() = column;  // read straight from the row when the table has it
    return *this;
}

Band& Band::sum(const QString& name, Expr of) {
    m_sumNames.push_back(name);
    m_sumOf.push_back(std::move(of));
    m_sumColumns.emplace_back();
    return *this;
}

// ---- ReportDefinition

ReportDefinition::ReportDefinition(QPageLayout::Orientation orientation) : m_orientation(orientation) {
    m_pageFooter.setHeight(6).pageNumber(0, 0, contentWidth(), 6).right();
}

double ReportDefinition::contentWidth() const {
    return ((m_orientation == QPageLayout::Landscape ? kA4Long : kA4Short) - 2 * kMargin) / 10.0;
}

double ReportDefinition::contentHeight() const {
    return ((m_orientation == QPageLayout::Landscape ? kA4Short : kA4Long) - 2 * kMargin) / 10.0;
}

Group& ReportDefinition::group(const QString& column) {
    Group& g = group(column, [column](const Context& c) { return c.value(column); });
    g.keyColumns = QStringList{column};  // read straight from the row when the table has it
    return g;
}

Group& ReportDefinition::group(const QString& name, const QStringList& columns) {
    // the expression serves a table without these columns: it names the one missing
    Group& g = group(name, [columns](const Context& c) {
        QString key;
        for (const QString& column : columns) key += c.text(column) + QChar(0x1f);
        return Value(key);
    });
    g.keyColumns = columns;
    return g;
}

Group& ReportDefinition::group(const QString& name, Expr key) {
    Group& g = m_groups.emplace_back();
    g.name = name;
    g.key = std::move(key);
    return g;
}

// ---- Layout

class Layout {
public:
    Layout(const ReportDefinition& def, const Table& rows) : m_def(def), m_rows(rows) {
        m_out.title = def.title;
        m_out.orientation = def.m_orientation;
        const bool landscape = def.m_orientation == QPageLayout::Landscape;
        m_out.paperWidth = landscape ? kA4Long : kA4Short;
        m_out.paperHeight = landscape ? kA4Short : kA4Long;
        m_out.margin = kMargin;
        m_out.fontFamily = def.fontFamily;
        m_point = def.decimalPoint.isEmpty() ? QLocale().decimalPoint() : def.decimalPoint;
        m_footerTop = m_out.paperHeight - kMargin - def.m_pageFooter.m_height;
        m_bodyTop = kMargin;
        // the groups' band names, made once: every printed item carries its band's name
        for (const Group& g : def.m_groups) {
            m_headerNames.push_back(QStringLiteral("group-header:") + g.name);
            m_footerNames.push_back(QStringLiteral("group-footer:") + g.name);
            check(g.header, m_headerNames.back());
            check(g.footer, m_footerNames.back());
        }
        check(def.m_reportHeader, QStringLiteral("report-header"));
        check(def.m_detail, QStringLiteral("detail"));
        check(def.m_reportFooter, QStringLiteral("report-footer"));
        check(def.m_pageFooter, QStringLiteral("page-footer"));
        check(def.m_pageHeader, QStringLiteral("page-header"));
        // a continued page starts below its header; every band must fit there too
        std::vector<const Band*> bands{&def.m_reportHeader, &def.m_detail, &def.m_reportFooter};
        for (const Group& g : def.m_groups) bands.insert(bands.end(), {&g.header, &g.footer});
        const int continued = m_footerTop - m_bodyTop - def.m_pageHeader.m_height;
        for (const Band* b : bands)
            if (b->m_height > continued) throw ReportError(QStringLiteral("Отчет: полоса выше страницы под заголовком страницы"));
    }

    // Lays rows out until at least `pages` pages are finished (the one in the making is not), or to the
    // end of the report. Stops only between two rows, so that the pages come out the same however
    // often it is called.
    void run(int pages = std::numeric_limits<int>::max()) {
        if (!m_begun) begin();
        const int n = m_rows.rowCount();
        const int levels = int(m_def.m_groups.size());
        for (; m_next < n && finishedPages() < pages; ++m_next) row(m_next, levels);
        if (m_next < n || m_done) return;
        if (n > 0)
            for (int g = levels - 1; g >= 0; --g) groupFooter(g, n - 1);
        print(m_def.m_reportFooter, QStringLiteral("report-footer"), n > 0 ? n - 1 : -1);
        finishPage();
        m_done = true;
    }

    bool done() const { return m_done; }
    int finishedPages() const { return m_done ? m_out.pageCount() : std::max(0, m_out.pageCount() - 1); }
    const PreparedReport& out() const { return m_out; }
    PreparedReport take() { return std::move(m_out); }

private:
    void begin() {
        m_begun = true;
        const int n = m_rows.rowCount();
        const int levels = int(m_def.m_groups.size());
        // the keys: columns compared in place where the table has them, computed keys read once per row
        m_keyColumns.assign(size_t(levels), {});
        bool computed = false;
        for (int g = 0; g < levels; ++g) {
            std::vector<int>& columns = m_keyColumns[size_t(g)];
            for (const QString& column : m_def.m_groups[size_t(g)].keyColumns) columns.push_back(m_rows.columnIndex(column));
            if (columns.empty() || std::find(columns.begin(), columns.end(), -1) != columns.end()) {
                columns.clear();
                computed = true;
            }
        }
        m_keys.assign(computed ? static_cast<size_t>(n) : 0, {});
        for (size_t r = 0; r < m_keys.size(); ++r) {
            m_keys[r].resize(size_t(levels));
            for (int g = 0; g < levels; ++g)
                if (m_keyColumns[size_t(g)].empty()) m_keys[r][size_t(g)] = m_def.m_groups[size_t(g)].key(context(nullptr, int(r)));
        }
        startPage();
        print(m_def.m_reportHeader, QStringLiteral("report-header"), n > 0 ? 0 : -1);
    }

    void row(int r, int levels) {
        int level = 0;
        if (r > 0) {
            level = changeLevel(r);
            for (int g = levels - 1; g >= level; --g) groupFooter(g, r - 1);
        }
        // a group kept together that opens here goes to a new page unless it fits below
        for (int g = level; g < levels; ++g) {
            if (!m_def.m_groups[size_t(g)].keepTogether) continue;
            const int span = spanHeight(g, r);
            if (span <= m_footerTop - m_bodyTop) {
                room(span);
                break;
            }
        }
        // the headers that open here stay on one page with the row after them
        int together = 0;
        for (int g = level; g < levels; ++g) together += printedHeight(m_def.m_groups[size_t(g)].header, r);
        together += printedHeight(m_def.m_detail, r);
        room(together);
        for (int g = level; g < levels; ++g)
            print(m_def.m_groups[size_t(g)].header, m_headerNames[size_t(g)], r);
        accumulate(r);
        print(m_def.m_detail, QStringLiteral("detail"), r);
    }

    void check(const Band& b, const QString& name) {
        if (&b != &m_def.m_pageFooter && b.m_height > m_footerTop - m_bodyTop)
            throw ReportError(QStringLiteral("Отчет: полоса %1 выше страницы").arg(name));
        std::vector<int>& columns = m_fieldColumns[&b];
        columns.clear();
        for (const Item& it : b.m_items) {
            columns.push_back(it.m_source == Item::Source::Field ? m_rows.columnIndex(it.m_label) : -1);
            if (it.m_source == Item::Source::Field && columns.back() < 0)
                throw ReportError(QStringLiteral("Отчет: нет столбца «%1» (полоса %2)").arg(it.m_label, name));
        }
        m_sums[&b].assign(b.m_sumNames.size(), Decimal());
        std::vector<int>& sumColumns = m_sumColumns[&b];
        sumColumns.clear();
        for (const QString& column : b.m_sumColumns) sumColumns.push_back(column.isEmpty() ? -1 : m_rows.columnIndex(column));
    }

    Context context(const Band* b, int row) const {
        Context c;
        c.m_table = &m_rows;
        c.m_row = row;
        c.m_page = m_out.pageCount();
        if (b) {
            c.m_sumNames = &b->m_sumNames;
            c.m_sums = &m_sums.at(b);
        }
        return c;
    }

    // Whether two cells hold the same text: numbers compare as numbers (their text is their value), null
    // reads as an empty text.
    static bool SameText(const Value& a, const Value& b) {
        if (a.isNumber() && b.isNumber()) return a.number() == b.number();
        return a.text() == b.text();
    }

    bool sameKey(size_t g, int a, int b) const {
        const std::vector<int>& columns = m_keyColumns[g];
        if (columns.empty()) return m_keys[size_t(a)][g] == m_keys[size_t(b)][g];
        if (columns.size() == 1) return m_rows.at(a, columns[0]) == m_rows.at(b, columns[0]);
        for (const int c : columns)
            if (!SameText(m_rows.at(a, c), m_rows.at(b, c))) return false;
        return true;
    }

    // The first group whose key differs between the row and the one before it (levels: none).
    int changeLevel(int row) const {
        const size_t levels = m_keyColumns.size();
        for (size_t g = 0; g < levels; ++g)
            if (!sameKey(g, row, row - 1)) return int(g);
        return int(levels);
    }

    // The printed height of group g opening at row `first`: its headers, the rows with the inner
    // groups' headers and footers, and its own footer.
    int spanHeight(int g, int first) const {
        const int n = m_rows.rowCount();
        const int levels = int(m_def.m_groups.size());
        int h = 0;
        int r = first;
        for (; r < n; ++r) {
            const int level = r == first ? g : changeLevel(r);
            if (r > first && level <= g) break;
            if (r > first)
                for (int i = levels - 1; i >= level; --i) h += printedHeight(m_def.m_groups[size_t(i)].footer, r - 1);
            for (int i = level; i < levels; ++i) h += printedHeight(m_def.m_groups[size_t(i)].header, r);
            h += printedHeight(m_def.m_detail, r);
        }
        for (int i = levels - 1; i >= g; --i) h += printedHeight(m_def.m_groups[size_t(i)].footer, r - 1);
        return h;
    }

    // The band's height when it prints for the row, 0 when it does not.
    int printedHeight(const Band& b, int row) const {
        if (b.m_height == 0 && b.m_items.empty()) return 0;
        if (b.m_when && !b.m_when(context(&b, row))) return 0;
        return b.m_height;
    }

    void accumulate(int row) {
        // the two maps hold the same bands, in the same order
        auto columns = m_sumColumns.cbegin();
        for (auto& [band, sums] : m_sums) {
            const std::vector<int>& byColumn = (columns++)->second;
            if (sums.empty()) continue;
            std::optional<Context> c;  // made only for a sum of an expression
            for (size_t i = 0; i < sums.size(); ++i) {
                if (byColumn[i] >= 0) {
                    sums[i] += m_rows.at(row, byColumn[i]).number();
                } else {
                    if (!c) c = context(band, row);
                    sums[i] += band->m_sumOf[i](*c).number();
                }
            }
        }
    }

    void groupFooter(int g, int row) {
        const Group& grp = m_def.m_groups[size_t(g)];
        print(grp.footer, m_footerNames[size_t(g)], row);
        for (Decimal& s : m_sums[&grp.footer]) s = Decimal();
    }

    // Starts a new page unless the height fits below the last band (or the page is still empty).
    void room(int height) {
        if (m_y + height > m_footerTop && m_y > m_pageTop && height <= m_footerTop - m_pageTop) {
            finishPage();
            startPage();
        }
    }

    void print(const Band& b, const QString& name, int row) {
        if (b.m_height == 0 && b.m_items.empty()) return;
        if (b.m_when && !b.m_when(context(&b, row))) return;
        const int h = b.m_height;
        room(h);
        place(b, name, row, m_y);
        m_y += h;
        m_lastRow = row;
    }

    void place(const Band& b, const QString& name, int row, int top) {
        const Context c = context(&b, row);
        Page& page = m_out.pages.back();
        // the fields' columns were found once, when the band was checked
        const std::vector<int>& columns = m_fieldColumns.at(&b);
        size_t i = 0;
        for (auto item = b.m_items.cbegin(); item != b.m_items.cend(); ++item, ++i) {  // a deque: walked, not indexed
            const Item& it = *item;
            PageItem& p = page.items.emplace_back();  // made in place: no copy of a hundred bytes per item
            p.kind = it.m_kind;
            p.band = name;
            p.x = kMargin + it.m_x;
            p.y = top + it.m_y;
            p.w = it.m_w;
            p.h = it.m_h;
            p.line = it.m_line;
            p.lineWidth = it.m_lineWidth;
            p.grey = it.m_grey;
            if (it.m_kind == ItemKind::Text) {
                p.pointSize = it.m_pointSize > 0 ? it.m_pointSize : m_def.pointSize;
                p.bold = it.m_bold;
                p.align = it.m_align;
                switch (it.m_source) {
                case Item::Source::Label: p.text = it.m_mask.format(Value(it.m_label), m_point); break;
                case Item::Source::Field:
                    if (row >= 0) p.text = format(it.m_mask, m_rows.at(row, columns[i]));  // null prints ""
                    break;
                case Item::Source::Expression: p.text = format(it.m_mask, it.m_expr(c)); break;
                case Item::Source::PageNumber: p.text = it.m_mask.format(Value(page.number), m_point); break;
                case Item::Source::None: break;
                }
            }
        }
    }

    // A value through its item's mask. The texts of numbers are kept: a sheet prints the same few hours
    // and a report the same counts thousands of times over, and a number's text is otherwise composed
    // (and allocated) anew every time.
    QString format(const Mask& mask, const Value& v) {
        if (!v.isNumber()) return mask.format(v, m_point);
        const Decimal d = v.number();
        Formatted& f = m_formatted[(qHash(d) ^ size_t(mask.decimals() + 1) * 0x51ED27u) % m_formatted.size()];
        if (f.decimals != mask.decimals() || f.value != d || f.text.isNull()) f = {d, mask.decimals(), mask.format(v, m_point)};
        return f.text;
    }

    void startPage() {
        Page p;
        p.number = m_out.pageCount() + 1;
        // a page holds about as many items as the one before it, the first about a page of rows
        // with their bands: no growing item by item
        if (!m_out.pages.empty()) {
            p.items.reserve(m_out.pages.back().items.size() + 64);
        } else {
            const Band& d = m_def.m_detail;
            const size_t rows = d.m_height > 0 ? size_t((m_footerTop - m_bodyTop) / d.m_height) : 1;
            p.items.reserve(std::min<size_t>(rows, size_t(m_rows.rowCount()) + 1) * d.m_items.size() + 64);
        }
        m_out.pages.push_back(std::move(p));
        m_y = m_bodyTop;
        const Band& h = m_def.m_pageHeader;
        if (m_out.pageCount() > 1 && (h.m_height > 0 || !h.m_items.empty())) {
            place(h, QStringLiteral("page-header"), m_lastRow, m_y);
            m_y += h.m_height;
        }
        m_pageTop = m_y;  // where the page's own bands start
    }

    void finishPage() {
        const Band& f = m_def.m_pageFooter;
        if (f.m_height > 0 || !f.m_items.empty()) place(f, QStringLiteral("page-footer"), m_lastRow, m_footerTop);
    }

    const ReportDefinition& m_def;
    const Table& m_rows;
    PreparedReport m_out;
    QString m_point;
    std::vector<QString> m_headerNames, m_footerNames;  // per group
    std::map<const Band*, std::vector<Decimal>> m_sums;
    std::map<const Band*, std::vector<int>> m_fieldColumns;  // per item: its field's column, -1 for the rest
    std::map<const Band*, std::vector<int>> m_sumColumns;    // per sum: the column it adds up, -1 for the rest
    std::vector<std::vector<int>> m_keyColumns;              // per group: the columns of its key, none when computed
    struct Formatted {
        Decimal value;
        int decimals = -1;
        QString text;  // null: not yet used
    };
    std::vector<Formatted> m_formatted = std::vector<Formatted>(1024);
    int m_bodyTop = 0, m_footerTop = 0, m_pageTop = 0;
    int m_y = 0;
    int m_lastRow = -1;
    std::vector<std::vector<Value>> m_keys;  // per row, the computed group keys (none when all are columns)
    bool m_begun = false, m_done = false;
    int m_next = 0;  // the row laid out next
};

PreparedReport Prepare(const ReportDefinition& def, const Table& rows) {
    Layout layout(def, rows);
    layout.run();
    return layout.take();
}

struct PageMaker::Parts {
    ReportDefinition def;
    Table rows;
    std::optional<Layout> layout;  // made once def and rows are in place: it keeps their addresses
    PreparedReport made;           // a report handed over finished
};

PageMaker::PageMaker(ReportDefinition def, Table rows) : m_parts(std::make_unique<Parts>()) {
    m_parts->def = std::move(def);
    m_parts->rows = std::move(rows);
    m_parts->layout.emplace(m_parts->def, m_parts->rows);
}

PageMaker::PageMaker(PreparedReport finished) : m_parts(std::make_unique<Parts>()) { m_parts->made = std::move(finished); }

PageMaker::~PageMaker() = default;

void PageMaker::makePages(int count) {
    if (m_parts->layout) m_parts->layout->run(count);
}

bool PageMaker::done() const { return !m_parts->layout || m_parts->layout->done(); }

int PageMaker::finishedPages() const {
    return m_parts->layout ? m_parts->layout->finishedPages() : m_parts->made.pageCount();
}

const PreparedReport& PageMaker::report() const { return m_parts->layout ? m_parts->layout->out() : m_parts->made; }

PreparedReport PageMaker::takeAll() {
    finish();
    return m_parts->layout ? m_parts->layout->take() : std::move(m_parts->made);
}

}  // namespace reports
