/*
 * Turns prepared pages into text and picks out the texts of one page. Dump writes one heading line
 * for the paper, then one line per item, page by page in item order. Lengths are turned from
 * tenths into millimetres by Mm, texts are quoted by Quoted and alignments are named by AlignText.
 * PageTexts keeps only the text items of a page. Nothing here reads a font, so the output depends
 * only on the page model.
 */
#include "core/reports/PageModel.h"

#include <QStringList>

namespace reports {

namespace {
// Splits the absolute value into whole millimetres and one tenth with integer arithmetic, so the
// result is exact: -15 reads "-1.5" and 7 reads "0.7".
QString Mm(int tenths) {
    const int a = tenths < 0 ? -tenths : tenths;
    return (tenths < 0 ? QStringLiteral("-") : QString()) + QString::number(a / 10) + QLatin1Char('.') + QString::number(a % 10);
}

// Backslashes are escaped before quotes; otherwise the backslash put before each quote would be
// doubled as well. A line break becomes \n so that every item stays on a single dump line.
QString Quoted(const QString& s) {
    QString q = s;
    q.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('"'), QStringLiteral("\\\""));
    q.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

QString AlignText(Qt::Alignment a) {
    // Horizontal centre wins over right, and anything else reads as left. Only top or bottom is
    // added, so a vertically centred item shows just its horizontal word.
    QString s = (a & Qt::AlignHCenter) ? QStringLiteral("center") : (a & Qt::AlignRight) ? QStringLiteral("right") : QStringLiteral("left");
    if (a & Qt::AlignTop) s += QStringLiteral(" top");
    else if (a & Qt::AlignBottom) s += QStringLiteral(" bottom");
    return s;
}
}  // namespace

QString Dump(const PreparedReport& r) {
    QStringList lines;
    lines << QStringLiteral("paper %1x%2 %3 margins %4 font %5 pages %6")
                 .arg(Mm(r.paperWidth), Mm(r.paperHeight),
                      r.orientation == QPageLayout::Landscape ? QStringLiteral("landscape") : QStringLiteral("portrait"),
                      Mm(r.margin), Quoted(r.fontFamily))
                 .arg(r.pageCount());
    for (const Page& p : r.pages) {
        for (const PageItem& it : p.items) {
            QString line = QString::number(p.number) + QLatin1Char(' ') + it.band + QLatin1Char(' ');
            const QString geometry = Mm(it.x) + QLatin1Char(',') + Mm(it.y) + QLatin1Char(' ') + Mm(it.w) + QLatin1Char('x') + Mm(it.h);
            if (it.kind == ItemKind::Text) {
                line += QStringLiteral("text ") + geometry + QLatin1Char(' ') + QString::number(it.pointSize) + QStringLiteral("pt ") +
                        (it.bold ? QStringLiteral("bold ") : QString()) + AlignText(it.align) + QLatin1Char(' ') + Quoted(it.text);
            } else {
                line += (it.kind == ItemKind::Box ? QStringLiteral("box ") : QStringLiteral("line ")) + geometry + QLatin1Char(' ') +
                        (it.line == LineStyle::Dotted ? QStringLiteral("dotted ") : QStringLiteral("solid ")) + Mm(it.lineWidth) +
                        (it.grey ? QStringLiteral(" grey") : QString());
            }
            lines << line;
        }
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

QStringList PageTexts(const Page& page) {
    QStringList texts;
    for (const PageItem& it : page.items)
        if (it.kind == ItemKind::Text) texts << it.text;
    return texts;
}

}  // namespace reports
