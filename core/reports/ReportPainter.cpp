#include "core/reports/ReportPainter.h"
#include "db/DbError.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

namespace reports {

namespace {
constexpr double kSmallestPoint = 4;
const QColor kGrey(128, 128, 128);

QPen LinePen(const PageItem& it, double pxPerMm) {
    QPen pen(it.grey ? kGrey : QColor(Qt::black));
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

QFont TextFont(const PreparedReport& r, const PageItem& it) {
    QFont f(r.fontFamily);
    f.setStyleHint(QFont::SansSerif);
    f.setPointSizeF(it.pointSize);
    f.setBold(it.bold);
    return f;
}
}  // namespace

void SetPageLayout(const PreparedReport& r, QPagedPaintDevice& device) {
    device.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), r.orientation, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
}

void PaintPage(QPainter& p, const PreparedReport& r, const Page& page, double pxPerMm, QPointF origin) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const double s = pxPerMm / 10.0;  // pixels per tenth of a millimetre
    for (const PageItem& it : page.items) {
        const QRectF rect(origin.x() + it.x * s, origin.y() + it.y * s, it.w * s, it.h * s);
        switch (it.kind) {
        case ItemKind::Text: {
            if (it.text.isEmpty()) break;
            QFont f = TextFont(r, it);
            const double wide = QFontMetricsF(f, p.device()).horizontalAdvance(it.text);
            if (wide > rect.width() && rect.width() > 0)
                f.setPointSizeF(qMax(kSmallestPoint, it.pointSize * rect.width() / wide * 0.97));
            p.setFont(f);
            p.setPen(Qt::black);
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
            p.drawLine(rect.topLeft(), rect.bottomRight());
            break;
        }
    }
    p.restore();
}

bool PaintReport(const PreparedReport& r, QPagedPaintDevice& device) {
    QPainter p;
    if (!p.begin(&device)) return false;
    const double pxPerMm = device.logicalDpiX() / 25.4;
    // the painter starts at the device's printable corner; the page model at the paper's
    const QPageLayout layout = device.pageLayout();
    const QPointF origin = -QPointF(layout.paintRectPixels(device.logicalDpiX()).topLeft());
    for (size_t i = 0; i < r.pages.size(); ++i) {
        if (i > 0 && !device.newPage()) return false;
        PaintPage(p, r, r.pages[i], pxPerMm, origin);
    }
    return p.end();
}

void WritePdf(const PreparedReport& r, const QString& path) {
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
            file.cancelWriting();
            throw db::Refused(QStringLiteral("Файл %1 нельзя записать").arg(path));
        }
    }
    if (!file.commit()) throw db::Refused(QStringLiteral("Файл %1 нельзя записать: %2").arg(path, file.errorString()));
}

QString PdfDocumentName(const PreparedReport& r) {
    QString name = r.title.trimmed();
    name.replace(QLatin1Char('/'), QLatin1Char('-'));
    return (name.isEmpty() ? QStringLiteral("Отчет") : name) + QStringLiteral(".pdf");
}

}  // namespace reports
