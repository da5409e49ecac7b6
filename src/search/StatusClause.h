#pragma once

// The status condition of a search, built from the five status boxes (Scheduled, Late,
// Shipped, Canceled, ASAP): the terms of the checked boxes joined by " OR " in one group,
// and when a box is cleared, ") AND (" and the terms of the cleared boxes, again joined by
// " OR ".

#include <QDate>
#include <QString>

#include <array>

namespace search {

constexpr int StatusBoxCount = 5;
using StatusBoxes = std::array<bool, StatusBoxCount>;   // checked, by box index

// The caption of a status box.
QString statusCaption(int box);

// The clause for these boxes on this day (the Scheduled terms compare with it). With no box
// checked the first group has no term to hold; it is written as False, so that the clause
// selects no shipment rather than being a group the engine refuses.
QString statusClause(const StatusBoxes& checked, const QDate& today);

} // namespace search
