#pragma once
// Prepared pages: what a report puts on paper, item by item, in tenths of a millimetre from the
// paper's top-left corner. The painter draws it, the tests read it, Dump writes it as text.
#include <QPageLayout>
#include <QString>
#include <QStringList>
#include <Qt>
#include <vector>

namespace reports {

// Every length of the page model is in tenths of a millimetre (integers, so that positions add up
// exactly and a dump never differs in the last digit).
constexpr int Tenths(double mm) { return int(mm * 10 + (mm < 0 ? -0.5 : 0.5)); }

enum class ItemKind { Text, Box, Line };
enum class LineStyle { Solid, Dotted };

struct PageItem {
    ItemKind kind = ItemKind::Text;
    QString band;      // the band it was printed by: "report-header", "group-footer:fio", "detail", …
    int x = 0, y = 0;  // the top-left corner
    int w = 0, h = 0;  // a line runs from (x, y) to (x + w, y + h): one of w and h is 0
    // texts
    QString text;
    double pointSize = 8;
    bool bold = false;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;  // within the rectangle
    // lines and box frames
    LineStyle line = LineStyle::Solid;
    int lineWidth = 2;   // tenths of a millimetre
    bool grey = false;   // grey instead of black
};

struct Page {
    int number = 1;
    std::vector<PageItem> items;
};

struct PreparedReport {
    QString title;                 // the window and document title
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    int paperWidth = 2100, paperHeight = 2970;  // A4, turned for landscape
    int margin = 100;              // on all four sides
    QString fontFamily;
    std::vector<Page> pages;
    int pageCount() const { return int(pages.size()); }
};

// The page model as text, one line per item in printing order:
//   <page> <band> text x,y wxh <size>pt [bold] left|center|right "<text>"
//   <page> <band> line|box x,y wxh solid|dotted <width> [grey]
// after a first line with the paper, margins, font and page count. Lengths in millimetres with one
// decimal; nothing measured from a font, so the dump is the same on every machine.
QString Dump(const PreparedReport& r);

// The texts of one page in printing order (for checks that look at figures, not at positions).
QStringList PageTexts(const Page& page);

}  // namespace reports
