#pragma once

// Restart trials: clerks ship at once on a server, and a random time after the first is
// inside its transaction (up to a little longer than the longest transaction takes) the
// server is restarted (scripts/pg-cluster restart: an administrator's fast restart, which
// ends every session). Then each clerk's shipment must be whole or absent
// (whole when the clerk was told it committed), and each clerk, going on, must be told
// once that the connection was lost (3151), after which its next operation works.

#include "TrialChecks.h"

#include <QDate>
#include <QString>

#include <random>

namespace department {

// The clerks of one restart trial, on work orders of a round of kinds.
constexpr int RestartClerks = 4;

// `restarts` trials on the work orders from `firstTrial` on, the restart up to
// `longestMicros` * 5/4 after the first row change; true when every check holds.
bool runRestartTrials(const QString& name, const QString& clusterDir, int firstTrial, int restarts, const QDate& today,
                      qint64 longestMicros, std::mt19937& dice, BookCheck& check);

} // namespace department
