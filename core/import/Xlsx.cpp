/*
 * Reads the first worksheet of an .xlsx workbook into rows of cell texts, without a zip library.
 * Zip indexes the archive's members from its central directory and inflates a member with zlib.
 * ReadFirstSheet loads the shared strings, finds the first sheet through workbook.xml and its
 * relationships, and walks the sheet XML, placing each cell's value by its column letters. Any
 * malformed structure ends in Bad, which throws db::Refused with the reason.
 */
#include "core/import/Xlsx.h"
#include "db/DbError.h"

#include <QHash>
#include <QXmlStreamReader>
#include <QtEndian>
#include <zlib.h>

namespace entryimport {

namespace {

[[noreturn]] void Bad(const QString& why) {
    throw db::Refused(QStringLiteral("Файл не читается как книга Excel (.xlsx): %1.").arg(why));
}

// Little-endian reads with bounds checks; an offset past the data is reported as a truncated file
// instead of being read.
quint32 U32(const QByteArray& b, qsizetype at) {
    if (at < 0 || at + 4 > b.size()) Bad(QStringLiteral("файл обрезан"));
    return qFromLittleEndian<quint32>(b.constData() + at);
}
quint16 U16(const QByteArray& b, qsizetype at) {
    if (at < 0 || at + 2 > b.size()) Bad(QStringLiteral("файл обрезан"));
    return qFromLittleEndian<quint16>(b.constData() + at);
}

// The zip's members by name, read through its central directory.
class Zip {
public:
    // Keeps a reference to data, so the byte array must outlive the Zip.
    explicit Zip(const QByteArray& data) : m_data(data) {
        // the end of central directory record: its signature within the last 64 KiB + 22 bytes
        qsizetype end = -1;
        // The scan runs backwards from the end. Its floor, size-65557, is 65535 bytes of archive
        // comment plus the 22-byte record.
        for (qsizetype at = data.size() - 22; at >= 0 && at >= data.size() - 65557; --at)
            if (U32(data, at) == 0x06054b50) {
                end = at;
                break;
            }
        if (end < 0) Bad(QStringLiteral("это не zip-архив"));
        // The entry count is read at offset 10 of that record and the directory's start at offset
        // 16.
        const int entries = U16(data, end + 10);
        qsizetype at = U32(data, end + 16);
        for (int i = 0; i < entries; ++i) {
            if (U32(data, at) != 0x02014b50) Bad(QStringLiteral("повреждён каталог архива"));
            // Each directory entry yields method, packed and unpacked sizes and the local header
            // offset; its name starts at byte 46. A later entry with the same name replaces the
            // earlier one in the hash.
            Member m;
            m.method = U16(data, at + 10);
            m.packed = U32(data, at + 20);
            m.size = U32(data, at + 24);
            const int nameLen = U16(data, at + 28), extraLen = U16(data, at + 30), commentLen = U16(data, at + 32);
            m.local = U32(data, at + 42);
            if (at + 46 + nameLen > data.size()) Bad(QStringLiteral("файл обрезан"));
            m_members.insert(QString::fromUtf8(data.constData() + at + 46, nameLen), m);
            at += 46 + nameLen + extraLen + commentLen;
        }
    }
    bool has(const QString& name) const { return m_members.contains(name); }
    QByteArray read(const QString& name) const {
        const auto it = m_members.constFind(name);
        if (it == m_members.cend()) Bad(QStringLiteral("нет части %1").arg(name));
        const Member& m = *it;
        if (U32(m_data, m.local) != 0x04034b50) Bad(QStringLiteral("повреждена часть %1").arg(name));
        // Data starts after the 30-byte local header and its own name and extra fields, whose
        // lengths come from the local header, not the directory.
        const qsizetype start = m.local + 30 + U16(m_data, m.local + 26) + U16(m_data, m.local + 28);
        if (start + qsizetype(m.packed) > m_data.size()) Bad(QStringLiteral("файл обрезан"));
        // Method 0 is stored as is and 8 is deflate; any other method is refused.
        if (m.method == 0) return m_data.mid(start, m.packed);
        if (m.method != 8) Bad(QStringLiteral("неизвестное сжатие"));
        // The declared size is capped at 512 MiB before an output buffer of exactly that size is
        // allocated.
        if (m.size > 512u * 1024 * 1024) Bad(QStringLiteral("слишком большая часть %1").arg(name));
        QByteArray out(qsizetype(m.size), Qt::Uninitialized);
        z_stream z{};
        // Negative window bits select raw deflate, because zip members carry no zlib header.
        if (inflateInit2(&z, -MAX_WBITS) != Z_OK) Bad(QStringLiteral("zlib"));
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(m_data.constData() + start));
        z.avail_in = m.packed;
        z.next_out = reinterpret_cast<Bytef*>(out.data());
        z.avail_out = m.size;
        const int rc = inflate(&z, Z_FINISH);
        const uLong produced = z.total_out;
        inflateEnd(&z);
        // Inflation must finish the stream in one call and produce exactly the declared size.
        if (rc != Z_STREAM_END || produced != m.size) Bad(QStringLiteral("повреждена часть %1").arg(name));
        return out;
    }

private:
    struct Member {
        quint32 method = 0, packed = 0, size = 0, local = 0;
    };
    const QByteArray& m_data;
    QHash<QString, Member> m_members;
};

// The text of an element and its descendants' text runs (<si><r><t>..</t></r>..</si>), the reader at
// the element's start; leaves it at the element's end.
QString TextOf(QXmlStreamReader& x) {
    QString text;
    int depth = 1;
    while (depth > 0 && !x.atEnd()) {
        x.readNext();
        if (x.isStartElement()) {
            ++depth;
            // readElementText consumes a <t> through its end tag, so the depth raised for it is
            // taken back at once.
            if (x.name() == QLatin1String("t")) {
                text += x.readElementText(QXmlStreamReader::IncludeChildElements);
                --depth;
            }
        } else if (x.isEndElement()) {
            --depth;
        }
    }
    return text;
}

// "BC12" -> column 55 (from 1), 0 when the reference has no letters.
int ColumnOf(QStringView ref) {
    // Letters count in base 26 with A=1, so B=2 and C=3 give 2*26+3=55. The scan stops at the
    // first character outside A–Z, so digits end it and lowercase gives 0.
    int col = 0;
    for (const QChar c : ref) {
        if (c < u'A' || c > u'Z') break;
        col = col * 26 + (c.unicode() - u'A' + 1);
    }
    return col;
}

// The first sheet's part: the workbook's first <sheet>, through the workbook's relationships.
QString FirstSheetPart(const Zip& zip) {
    QString rid;
    {
        QXmlStreamReader x(zip.read(QStringLiteral("xl/workbook.xml")));
        // Only the first <sheet> element's id attribute is taken, matched by local name whatever
        // its prefix.
        while (!x.atEnd() && rid.isEmpty())
            if (x.readNext() == QXmlStreamReader::StartElement && x.name() == QLatin1String("sheet"))
                for (const QXmlStreamAttribute& a : x.attributes())
                    if (a.name() == QLatin1String("id")) rid = a.value().toString();
    }
    if (!rid.isEmpty() && zip.has(QStringLiteral("xl/_rels/workbook.xml.rels"))) {
        QXmlStreamReader x(zip.read(QStringLiteral("xl/_rels/workbook.xml.rels")));
        while (!x.atEnd())
            if (x.readNext() == QXmlStreamReader::StartElement && x.name() == QLatin1String("Relationship") &&
                x.attributes().value(QLatin1String("Id")) == rid) {
                QString target = x.attributes().value(QLatin1String("Target")).toString();
                // A Target starting with '/' is a path from the archive root; any other Target is
                // relative to xl/.
                if (target.startsWith(QLatin1Char('/'))) return target.mid(1);
                return QStringLiteral("xl/") + target;
            }
    }
    // Without a resolvable relationship, this fixed part name is used.
    return QStringLiteral("xl/worksheets/sheet1.xml");
}

}  // namespace

QList<SheetRow> ReadFirstSheet(const QByteArray& file) {
    const Zip zip(file);
    if (!zip.has(QStringLiteral("xl/workbook.xml"))) Bad(QStringLiteral("нет книги в архиве"));
    QStringList shared;
    if (zip.has(QStringLiteral("xl/sharedStrings.xml"))) {
        QXmlStreamReader x(zip.read(QStringLiteral("xl/sharedStrings.xml")));
        while (!x.atEnd())
            if (x.readNext() == QXmlStreamReader::StartElement && x.name() == QLatin1String("si")) shared << TextOf(x);
        if (x.hasError()) Bad(x.errorString());
    }
    QList<SheetRow> rows;
    QXmlStreamReader x(zip.read(FirstSheetPart(zip)));
    int rowNo = 0;
    while (!x.atEnd()) {
        x.readNext();
        if (!x.isStartElement()) continue;
        if (x.name() == QLatin1String("row")) {
            const int r = x.attributes().value(QLatin1String("r")).toInt();
            // The row number comes from the r attribute, or is one past the previous row when r is
            // missing or not positive.
            rowNo = r > 0 ? r : rowNo + 1;
            rows.append(SheetRow{rowNo, {}});
        } else if (x.name() == QLatin1String("c") && !rows.isEmpty()) {
            const QString ref = x.attributes().value(QLatin1String("r")).toString();
            const QString type = x.attributes().value(QLatin1String("t")).toString();
            SheetRow& row = rows.last();
            // A cell without a reference goes into the next column after the row's current cells.
            const int col = ref.isEmpty() ? int(row.cells.size()) + 1 : ColumnOf(ref);
            QString value;
            int depth = 1;
            // Reads the cell's content up to its end tag. <v> holds a number or a shared index and
            // <is> an inline string; other child elements are stepped over.
            while (depth > 0 && !x.atEnd()) {
                x.readNext();
                if (x.isStartElement()) {
                    if (x.name() == QLatin1String("v")) value = x.readElementText();
                    else if (x.name() == QLatin1String("is")) value = TextOf(x);
                    else ++depth;
                } else if (x.isEndElement()) {
                    --depth;
                }
            }
            // For t="s" the value is an index into the shared strings and must be in range.
            if (type == QLatin1String("s")) {
                const int k = value.toInt();
                if (k < 0 || k >= shared.size()) Bad(QStringLiteral("нет общей строки %1").arg(value));
                value = shared[k];
            }
            // Columns must be 1 to 16384. Skipped columns are padded with empty texts, so a cell's
            // list position is its column minus one.
            if (col < 1 || col > 16384) Bad(QStringLiteral("неверная ячейка %1").arg(ref));
            while (row.cells.size() < col) row.cells << QString();
            row.cells[col - 1] = value;
        }
    }
    if (x.hasError()) Bad(x.errorString());
    return rows;
}

}  // namespace entryimport
