/*
 * Paints prepared report pages on any paint device. PagePainter keeps one TextCache for a report
 * and a device, so fonts and measured widths carry over from page to page. Paint places each item
 * from tenth-of-a-millimetre coordinates, scaled by the device's pixels per millimetre.
 * PaintReport begins a painter on a paged device, moves the origin to the paper's corner and
 * paints one device page per report page. WritePdf wraps this in a QSaveFile and a QPdfWriter and
 * commits the file only on success; SetPageLayout has to come before painting.
 */
#include "core/reports/ReportPainter.h"
#include "db/DbError.h"

#include <QFontMetricsF>
#include <QHash>
#include <QGuiApplication>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <deque>

namespace reports {

namespace {
// The floor, in points, for a text that is shrunk to fit its rectangle.
constexpr double kSmallestPoint = 4;
const QColor kGrey(128, 128, 128);

QPen LinePen(const PageItem& it, double pxPerMm) {
    QPen pen(it.grey ? kGrey : QColor(Qt::black));
    // lineWidth is in tenths of a millimetre, with a floor of 0.05 mm; at 10 px/mm a lineWidth of
    // 3 gives 3 px, and 0 gives 0.5 px.
    const double width = qMax(0.05, it.lineWidth / 10.0) * pxPerMm;
    pen.setWidthF(width);
    if (it.line == LineStyle::Dotted) {
        // dots of 0.3 mm, 0.5 mm apart, whatever the width of the line (the pattern counts in widths)
        const double mm = pxPerMm / width;
        pen.setDashPattern({0.3 * mm, 0.5 * mm});
        pen.setCapStyle(Qt::FlatCap);
    }
    return pen;
}

QFont TextFont(const PreparedReport& r, double pointSize, bool bold) {
    QFont f(r.fontFamily);
    f.setStyleHint(QFont::SansSerif);
    f.setPointSizeF(pointSize);
    f.setBold(bold);
    return f;
}
}  // namespace

// The fonts and text widths of one painting. A report has a few fonts (size, bold) and prints the
// same figures thousands of times; making a font anew (it is resolved again each time) and measuring
// a text (it is shaped to be measured) were half of the painting.
class TextCache {
public:
    // Keeps a reference to the report, so the cache must not outlive it.
    TextCache(const PreparedReport& r, QPaintDevice* device) : m_report(r), m_device(device) {}

    struct Font {
        double pointSize;
        bool bold;
        QFont font;
        QHash<QString, double> widths;
    };

    // Looks for an exact match of size and bold by a linear search and appends a new pair when
    // there is none.
    Font& font(double pointSize, bool bold) {
        for (Font& f : m_fonts)
            if (f.pointSize == pointSize && f.bold == bold) return f;
        return m_fonts.emplace_back(Font{pointSize, bold, TextFont(m_report, pointSize, bold), {}});
    }

    double width(Font& f, const QString& text) {
        const auto known = f.widths.constFind(text);
        if (known != f.widths.cend()) return *known;
        // Measured against the device, so the widths match the resolution that is painted.
        const double w = QFontMetricsF(f.font, m_device).horizontalAdvance(text);
        // Stores at most 50000 texts per font; beyond that, a text is measured each time and not
        // kept, which bounds the memory.
        if (f.widths.size() < 50000) f.widths.insert(text, w);
        return w;
    }

private:
    const PreparedReport& m_report;
    QPaintDevice* m_device;
    std::deque<Font> m_fonts;  // a deque: a font found stays where it is
};

namespace {
void Paint(QPainter& p, const Page& page, double pxPerMm, QPointF origin, TextCache& texts) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // At 300 dpi, pxPerMm is about 11.81 and s about 1.181, so an item at x 100 (10 mm) lands
    // about 118 px from the origin.
    const double s = pxPerMm / 10.0;  // pixels per tenth of a millimetre
    for (const PageItem& it : page.items) {
        const QRectF rect(origin.x() + it.x * s, origin.y() + it.y * s, it.w * s, it.h * s);
        switch (it.kind) {
        case ItemKind::Text: {
            if (it.text.isEmpty()) break;
            TextCache::Font& font = texts.font(it.pointSize, it.bold);
            const double wide = texts.width(font, it.text);
            // A 10 pt text 200 px wide in a 150 px rectangle gets 10*150/200*0.97 = 7.275 pt, with
            // a floor of 4 pt. A rectangle of zero width keeps the full font.
            if (wide > rect.width() && rect.width() > 0) {
                QFont smaller = font.font;
                smaller.setPointSizeF(qMax(kSmallestPoint, it.pointSize * rect.width() / wide * 0.97));
                p.setFont(smaller);
            } else {
                p.setFont(font.font);
            }
            p.setPen(Qt::black);
            // With TextDontClip nothing is cut at the rectangle's edges, and TextSingleLine keeps
            // line breaks from wrapping the text.
            p.drawText(rect, int(it.align) | Qt::TextSingleLine | Qt::TextDontClip, it.text);
            break;
        }
        case ItemKind::Box:
            p.setPen(LinePen(it, pxPerMm));
            p.setBrush(Qt::NoBrush);
            p.drawRect(rect);
            break;
        case ItemKind::Line:
            p.setPen(LinePen(it, pxPerMm));
            // Runs from the top-left to the bottom-right corner, so a zero height gives a
            // horizontal line and a zero width a vertical one.
            p.drawLine(rect.topLeft(), rect.bottomRight());
            break;
        }
    }
    p.restore();
}
}  // namespace

void SetPageLayout(const PreparedReport& r, QPagedPaintDevice& device) {
    device.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), r.orientation, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
}

PagePainter::PagePainter(const PreparedReport& r, QPaintDevice* device)
    : m_report(r), m_pxPerMm(device->logicalDpiX() / 25.4), m_texts(std::make_unique<TextCache>(r, device)) {}

PagePainter::~PagePainter() = default;

void PagePainter::paint(QPainter& p, int index, QPointF origin) {
    // An index out of range paints nothing.
    if (index < 0 || index >= m_report.pageCount()) return;
    Paint(p, m_report.pages[size_t(index)], m_pxPerMm, origin, *m_texts);
}

bool PaintReport(const PreparedReport& r, QPagedPaintDevice& device) {
    QPainter p;
    if (!p.begin(&device)) return false;
    // the painter starts at the device's printable corner; the page model at the paper's
    const QPageLayout layout = device.pageLayout();
    // paintRectPixels gives the printable area's offset; negating it moves drawing back to the
    // paper's corner even when the device keeps margins of its own.
    const QPointF origin = -QPointF(layout.paintRectPixels(device.logicalDpiX()).topLeft());
    PagePainter pages(r, &device);
    for (int i = 0; i < r.pageCount(); ++i) {
        // A new page comes before every page but the first; a failure stops at once.
        if (i > 0 && !device.newPage()) return false;
        pages.paint(p, i, origin);
    }
    return p.end();
}

void WritePdf(const PreparedReport& r, const QString& path) {
    // Checked before the file is opened, so an existing file at path is not touched.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        throw db::Refused(QStringLiteral("PDF не записан: нет графической подсистемы (QGuiApplication)"));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw db::Refused(QStringLiteral("Файл %1 нельзя записать: %2").arg(path, file.errorString()));
    {
        QPdfWriter pdf(&file);
        pdf.setTitle(r.title);
        pdf.setCreator(QStringLiteral("Табель"));
        SetPageLayout(r, pdf);
        if (!PaintReport(r, pdf)) {
            // Cancelling leaves any existing file at path as it was.
            file.cancelWriting();
            throw db::Refused(QStringLiteral("Файл %1 нельзя записать").arg(path));
        }
    }
    // The commit replaces the target only now, and a failure is reported with the file's reason.
    if (!file.commit()) throw db::Refused(QStringLiteral("Файл %1 нельзя записать: %2").arg(path, file.errorString()));
}

QString PdfDocumentName(const PreparedReport& r) {
    QString name = r.title.trimmed();
    // An empty or blank title falls back to the fixed default name.
    name.replace(QLatin1Char('/'), QLatin1Char('-'));
    return (name.isEmpty() ? QStringLiteral("Отчет") : name) + QStringLiteral(".pdf");
}

}  // namespace reports
