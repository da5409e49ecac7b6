/*
 * Lays a report out into pages and paints them. The constructor resolves the field names to
 * columns, checks them, counts the rows and builds two lists: bands, one per section to be printed
 * with its row, and pages, which are ranges of bands. paintPage then only walks the bands of one
 * page, reading row values as it paints, so the pages can be painted in any order and repeatedly.
 * Layout works in points; the factor k turns them into device units at painting time.
 */
#include "platform/report/Document.h"

#include "platform/report/Barcode.h"
#include "platform/report/DefinitionReader.h"

#include <QFileInfo>
#include <QFontMetricsF>
#include <QImageReader>
#include <QLocale>

namespace report {
namespace {

bool isYes(const QVariant& v)
{
    return !v.isNull() && v.isValid() && (v.typeId() == QMetaType::Bool ? v.toBool() : v.toDouble() != 0);
}

QFont fontOf(const Font& f)
{
    QFont font(f.family);
    // Points, not scaled by k: Qt converts them with the resolution of the paint device, so k has
    // to match that resolution for text to fit its box.
    font.setPointSizeF(f.size);
    font.setBold(f.bold);
    font.setItalic(f.italic);
    return font;
}

} // namespace

Document::Document(Definition definition, std::unique_ptr<RowSource> rows, QHash<QString, QString> formulas,
                   QDateTime printedAt)
    : definition_(std::move(definition)), rows_(std::move(rows)), formulas_(std::move(formulas)), printedAt_(printedAt)
{
    // Must run before checkFields and layOut, which find columns only through this map.
    // checkFields takes a negative column as a missing field.
    for (const QString& name : definition_.fieldsUsed())
        columns_.insert(name.toLower(), rows_->column(name));
    checkFields();
    rowCount_ = rows_->count();
    layOut();
}

Document::~Document() = default;

void Document::checkFields() const
{
    for (const Section& s : definition_.sections) {
        for (const Element& e : s.elements) {
            for (const QString& name : {e.kind == ElementKind::Field ? e.value : QString(), e.field, e.when}) {
                if (!name.isEmpty() && columnOf(name) < 0)
                    throw DefinitionError(code::FieldMissing,
                                          QStringLiteral("%1, line %2: the table %3 has no field \"%4\"")
                                              .arg(QFileInfo(definition_.path).fileName())
                                              .arg(e.line)
                                              .arg(definition_.table, name));
            }
        }
    }
    for (const QString& name : definition_.order + QStringList{definition_.groupField}) {
        if (!name.isEmpty() && columnOf(name) < 0)
            throw DefinitionError(code::FieldMissing, QStringLiteral("%1: the table %2 has no field \"%3\" to sort or group by")
                                                          .arg(QFileInfo(definition_.path).fileName(), definition_.table, name));
    }
}

int Document::columnOf(const QString& name) const
{
    return columns_.value(name.toLower(), -1);
}

// First lists the bands in print order, then cuts the list into pages. Group values A, A, B give
// header 0, details 0 and 1, footer 1, header 2, detail 2, footer 2, the numbers being the rows
// they take values from.
void Document::layOut()
{
    auto has = [this](SectionKind kind) { return definition_.section(kind) != nullptr; };
    auto add = [this, &has](SectionKind kind, qint64 row, qint64 groupStart) {
        if (has(kind))
            bands_.push_back({kind, row, groupStart});
    };
    // Row -1 marks a band without a row: its field elements print empty and its "when" elements
    // are left out.
    add(SectionKind::ReportHeader, -1, 0);
    if (rowCount_ == 0)
        add(SectionKind::NoRows, -1, 0);
    const int groupColumn = definition_.groupField.isEmpty() ? -1 : columnOf(definition_.groupField);
    QVariant groupValue;
    qint64 groupStart = 0;
    bands_.reserve(bands_.size() + std::size_t(rowCount_) + 4);
    for (qint64 row = 0; row < rowCount_; ++row) {
        if (groupColumn >= 0) {
            const QVariant value = rows_->value(row, groupColumn);
            // Only neighbouring rows are compared, so rows must arrive sorted by the group field
            // or a value seen again opens a new group. Row 0 is tested apart because an unset
            // first value would equal the unset groupValue.
            if (row == 0 || value != groupValue) {
                if (row > 0)
                    add(SectionKind::GroupFooter, row - 1, groupStart);
                groupStart = row;
                groupValue = value;
                add(SectionKind::GroupHeader, row, groupStart);
            }
        }
        // Added without the has test: parseDefinition refuses a definition with no detail section.
        bands_.push_back({SectionKind::Detail, row, groupStart});
    }
    if (groupColumn >= 0 && rowCount_ > 0)
        add(SectionKind::GroupFooter, rowCount_ - 1, groupStart);
    add(SectionKind::ReportFooter, -1, 0);

    auto heightOf = [this](SectionKind kind) {
        const Section* s = definition_.section(kind);
        return s ? s->height : 0.0;
    };
    const double body = definition_.printableArea().height() - heightOf(SectionKind::PageHeader)
                        - heightOf(SectionKind::PageFooter);
    std::size_t first = 0;
    double used = 0;
    for (std::size_t i = 0; i < bands_.size(); ++i) {
        const double h = heightOf(bands_[i].kind);
        // A group header is not left alone at the foot of a page.
        double needed = h;
        if (bands_[i].kind == SectionKind::GroupHeader)
            needed += heightOf(SectionKind::Detail);
        // With a body of 640 and details of 20, 32 rows fill a page and the 33rd starts the next.
        // The i > first test puts a band on an empty page even if it is too tall, instead of
        // closing that page with nothing on it.
        if (used + needed > body && i > first) {
            pages_.push_back({first, i});
            first = i;
            used = 0;
        }
        // Only h: the detail height reserved for a group header is counted when that detail's turn
        // comes.
        used += h;
    }
    // Closes the last page. With no bands the span is empty, but there is still one page with its
    // header and footer.
    pages_.push_back({first, bands_.size()});
}

void Document::paintPage(int index, QPainter& painter, double k)
{
    if (index < 0 || index >= pageCount())
        return;
    const QRectF area = definition_.printableArea();
    // Page headers and footers have no row, so a summary in them covers the whole report.
    const Band none{SectionKind::PageHeader, -1, 0};
    double top = area.top();
    if (const Section* header = definition_.section(SectionKind::PageHeader)) {
        paintSection(*header, none, top, index, painter, k);
        top += header->height;
    }
    const PageSpan span = pages_[std::size_t(index)];
    for (std::size_t i = span.first; i < span.end; ++i) {
        const Section& section = *definition_.section(bands_[i].kind);
        paintSection(section, bands_[i], top, index, painter, k);
        top += section.height;
    }
    if (const Section* footer = definition_.section(SectionKind::PageFooter))
        paintSection(*footer, none, area.bottom() - footer->height, index, painter, k);
}

void Document::paintSection(const Section& section, const Band& band, double top, int page, QPainter& painter, double k)
{
    const QRectF area = definition_.printableArea();
    // Shades detail rows 1, 3, 5 counted from 0 over the whole report, so the pattern does not
    // restart on a new page.
    if (section.shade.isValid() && (section.kind != SectionKind::Detail || band.row % 2 == 1))
        painter.fillRect(QRectF(area.left() * k, top * k, area.width() * k, section.height * k), section.shade);
    for (const Element& e : section.elements)
        paintElement(e, band, QPointF(area.left(), top), page, painter, k);
}

void Document::paintElement(const Element& e, const Band& band, QPointF origin, int page, QPainter& painter, double k)
{
    if (!e.when.isEmpty() && (band.row < 0 || !isYes(rows_->value(band.row, columnOf(e.when)))))
        return;
    const QRectF box(QPointF((origin.x() + e.box.x()) * k, (origin.y() + e.box.y()) * k), e.box.size() * k);
    switch (e.kind) {
    case ElementKind::Line:
        painter.setPen(QPen(e.color, e.penWidth * k));
        painter.drawLine(box.topLeft(), box.bottomRight());
        return;
    case ElementKind::Box:
        painter.setPen(e.penWidth > 0 ? QPen(e.color, e.penWidth * k) : QPen(Qt::NoPen));
        painter.setBrush(e.fill.isValid() ? QBrush(e.fill) : QBrush(Qt::NoBrush));
        painter.drawRect(box);
        painter.setBrush(Qt::NoBrush);
        return;
    case ElementKind::Image: {
        QImageReader reader(e.value);
        const QImage image = reader.read();
        if (!image.isNull()) {
            // Keeps the proportions and the top-left corner: an image of 200 by 100 in a box of
            // 100 by 100 is drawn 100 by 50 at the top.
            const QSizeF fitted = QSizeF(image.size()).scaled(box.size(), Qt::KeepAspectRatio);
            painter.drawImage(QRectF(box.topLeft(), fitted), image);
        }
        return;
    }
    case ElementKind::Barcode: {
        const QString data = e.field.isEmpty() ? e.value
                                               : (band.row < 0 ? QString() : rows_->value(band.row, columnOf(e.field)).toString());
        if (!data.isEmpty())
            drawBarcode(painter, box, e.symbology, data);
        return;
    }
    default:
        break;
    }
    const QString text = elementText(e, band, page);
    if (text.isEmpty())
        return;
    painter.setFont(fontOf(e.font));
    painter.setPen(e.color);
    // Measured on the painter's device, since box.width() is in its units; screen metrics would
    // cut the text at the wrong place.
    const QFontMetricsF metrics(painter.font(), painter.device());
    painter.drawText(box, int(e.align | Qt::AlignVCenter), metrics.elidedText(text, Qt::ElideRight, box.width()));
}

QString Document::elementText(const Element& e, const Band& band, int page)
{
    switch (e.kind) {
    case ElementKind::Text:
        return e.value;
    case ElementKind::Field:
        return band.row < 0 ? QString() : formatted(rows_->value(band.row, columnOf(e.value)), e.format);
    case ElementKind::Formula:
        return formulas_.value(e.value.toLower());
    case ElementKind::Special:
        switch (e.special) {
        case Special::PageNumber: return QString::number(page + 1);
        case Special::PageCount: return QString::number(pageCount());
        case Special::PageNOfM: return QStringLiteral("Page %1 of %2").arg(page + 1).arg(pageCount());
        case Special::PrintDate: return formatted(printedAt_.date(), e.format.isEmpty() ? QStringLiteral("date") : e.format);
        case Special::PrintTime: return printedAt_.time().toString(QStringLiteral("h:mm AP"));
        case Special::RecordCount: return formatted(rowCount_, QStringLiteral("number"));
        }
        return {};
    case ElementKind::Summary: {
        // A group summary runs from the group's first row to the band's own row: start 4 and row 6
        // count 3, so in a detail it is a running figure and in the footer the full one. In a band
        // without a row it covers the report; with no rows, last is -1 and the count 0.
        const bool group = e.scope == Scope::Group && band.row >= 0;
        const qint64 first = group ? band.groupStart : 0;
        const qint64 last = group ? band.row : rowCount_ - 1;
        if (e.summary == SummaryKind::Count)
            return formatted(last - first + 1, e.format.isEmpty() ? QStringLiteral("number") : e.format);
        return formatted(sum(columnOf(e.field), first, last), e.format.isEmpty() ? QStringLiteral("number") : e.format);
    }
    default:
        return {};
    }
}

double Document::sum(int column, qint64 first, qint64 last)
{
    auto add = [this, column](qint64 from, qint64 to) {
        double total = 0;
        for (qint64 row = from; row <= to; ++row)
            total += rows_->value(row, column).toDouble();
        return total;
    };
    if (first != 0 || last != rowCount_ - 1)
        return add(first, last);
    // The report's totals are read once, however many pages show them.
    const auto known = reportSums_.constFind(column);
    if (known != reportSums_.cend())
        return *known;
    return *reportSums_.insert(column, add(first, last));
}

QString Document::formatted(const QVariant& value, const QString& format) const
{
    // Empty values print nothing, not 0, even under a number format; only yesno gives them a word.
    if (!value.isValid() || value.isNull())
        return format == QLatin1String("yesno") ? QStringLiteral("No") : QString();
    const QLocale locale;
    if (format == QLatin1String("yesno"))
        return isYes(value) ? QStringLiteral("Yes") : QStringLiteral("No");
    if (format.startsWith(QLatin1String("flag:")))
        return isYes(value) ? format.mid(5) : QString();
    if (format.startsWith(QLatin1String("number"))) {
        // "number:" is 7 characters, so number:2 yields 2 and plain number yields 0.
        const int decimals = format.size() > 7 ? format.mid(7).toInt() : 0;
        return locale.toString(value.toDouble(), 'f', decimals);
    }
    if (format.startsWith(QLatin1String("date")) || value.typeId() == QMetaType::QDate
        || (format.isEmpty() && value.typeId() == QMetaType::QDateTime)) {
        // "date:" is 5 characters; a shorter format, such as date or an empty one, gets the
        // default pattern.
        const QString pattern = format.size() > 5 ? format.mid(5) : QStringLiteral("M/d/yyyy");
        if (value.typeId() == QMetaType::QDateTime)
            return value.toDateTime().toString(pattern);
        const QDate date = value.toDate();
        return date.isValid() ? date.toString(pattern) : value.toString();
    }
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("Yes") : QStringLiteral("No");
    // Collapses line breaks and runs of spaces, so the value stays on a single line.
    return value.toString().simplified();
}

} // namespace report
