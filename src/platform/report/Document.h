#pragma once

// One print of a definition against its rows: the pages are laid out from the section
// heights alone (no row is read for that unless the report has groups), and a page's
// values are read only when the page is drawn.

#include "platform/report/Definition.h"
#include "platform/report/RowSource.h"

#include <QDateTime>
#include <QHash>
#include <QPainter>

#include <memory>
#include <vector>

namespace report {

class Document {
public:
    // Raises DefinitionError (FieldMissing) when an element names a field the rows lack.
    Document(Definition definition, std::unique_ptr<RowSource> rows, QHash<QString, QString> formulas,
             QDateTime printedAt);
    ~Document();
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    const Definition& definition() const { return definition_; }
    int pageCount() const { return int(pages_.size()); }
    QSizeF pageSize() const { return definition_.orientedPageSize(); }   // points
    qint64 recordCount() const { return rowCount_; }

    // Draws page index (0-based) with devicePerPoint device units per point, the page's
    // top-left corner at the painter's origin.
    void paintPage(int index, QPainter& painter, double devicePerPoint);

    // The text an element shows on a row (fields, formulas); for tests and callers that
    // check what a report prints.
    QString formatted(const QVariant& value, const QString& format) const;

private:
    struct Band {
        SectionKind kind;
        qint64 row;          // the row a detail or group band belongs to, -1 for none
        qint64 groupStart;   // the first row of the band's group
    };
    struct PageSpan {
        std::size_t first;
        std::size_t end;
    };

    void layOut();
    void paintSection(const Section& section, const Band& band, double top, int page, QPainter& painter, double k);
    void paintElement(const Element& e, const Band& band, QPointF origin, int page, QPainter& painter, double k);
    QString elementText(const Element& e, const Band& band, int page);
    double sum(int column, qint64 first, qint64 last);
    int columnOf(const QString& name) const;
    void checkFields() const;

    Definition definition_;
    std::unique_ptr<RowSource> rows_;
    QHash<QString, QString> formulas_;
    QDateTime printedAt_;
    qint64 rowCount_ = 0;
    std::vector<Band> bands_;
    std::vector<PageSpan> pages_;
    QHash<QString, int> columns_;
    QHash<int, double> reportSums_;
};

} // namespace report
