/*
 * Builds the condition from a table of term pairs, in which the box index picks the row and the
 * state of the box picks the term. The captions and the terms must therefore keep the same box
 * order. Each group starts as a bare "(", and appendTerm() reads that ending to decide whether an
 * OR is due.
 */
#include "search/StatusClause.h"

#include "platform/runtime/Dates.h"

#include <algorithm>

namespace search {
namespace {

struct StatusTerms {
    QString checked;
    QString cleared;
};

std::array<StatusTerms, StatusBoxCount> statusTerms(const QDate& today)
{
    const QString day = runtime::DateLiteral(today);
    return {{
        {QStringLiteral("(Shipments.ReqShipDate >= %1)").arg(day),
         QStringLiteral("(Shipments.ReqShipDate < %1)").arg(day)},
        {QStringLiteral("(Shipments.Late = True)"), QStringLiteral("(Shipments.Late = False)")},
        {QStringLiteral("(Shipments.ActShipDate Is Not Null)"),
         QStringLiteral("(Shipments.ActShipDate Is Null)")},
        {QStringLiteral("(Shipments.Canceled=True)"), QStringLiteral("(Shipments.Canceled=False)")},
        {QStringLiteral("(Shipments.ReqShipDate Is Null)"),
         QStringLiteral("(Shipments.ReqShipDate Is Not Null)")},
    }};
}

// A term follows "(" directly, or " OR " after the term before it.
void appendTerm(QString& clause, const QString& term)
{
    // Terms end in ")", so a final "(" can only be a group just opened.
    if (!clause.endsWith(u'('))
        clause += QStringLiteral(" OR ");
    clause += term;
}

} // namespace

QString statusCaption(int box)
{
    static const std::array<QString, StatusBoxCount> captions = {
        QStringLiteral("Scheduled"), QStringLiteral("Late"), QStringLiteral("Shipped"),
        QStringLiteral("Canceled"), QStringLiteral("ASAP")};
    // An index outside 0 to 4 throws std::out_of_range.
    return captions.at(size_t(box));
}

QString statusClause(const StatusBoxes& checked, const QDate& today)
{
    const auto terms = statusTerms(today);
    QString clause = QStringLiteral("(");
    for (int box = 0; box < StatusBoxCount; ++box) {
        if (checked[size_t(box)])
            appendTerm(clause, terms[size_t(box)].checked);
    }
    if (clause.endsWith(u'('))
        clause += QStringLiteral("False");
    // With all boxes checked the second group would be empty, so it is left out. With only Late
    // checked, the first group is Late = True and the second joins the four other cleared terms.
    if (std::find(checked.begin(), checked.end(), false) != checked.end()) {
        clause += QStringLiteral(") AND (");
        for (int box = 0; box < StatusBoxCount; ++box) {
            if (!checked[size_t(box)])
                appendTerm(clause, terms[size_t(box)].cleared);
        }
    }
    return clause + u')';
}

} // namespace search
