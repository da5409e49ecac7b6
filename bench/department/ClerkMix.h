#pragma once

// One simulated clerk: rounds of the mix a shipping clerk works through in the shipments
// window (open the day's view, edit a row, Move, Ship +/-), each step through the same
// functions the window calls, with its questions answered here instead of by a person.
// The clerk works on the rows of its own work order, so that each change it commits can be
// checked afterwards; the day's view it reads is everybody's.

#include "ClerkAnswers.h"
#include "ClerkLog.h"

#include <QDate>

#include <functional>
#include <memory>
#include <random>

namespace engine {
class Database;
class Recordset;
}

namespace department {

class ClerkMix {
public:
    ClerkMix(engine::Database& database, int clerk, const QDate& today, ClerkLog& log);
    void round(int round);

private:
    // A step, logged with its time and retries: attempts are made until one is not locked
    // out by another writer (a failed one drops the view, which the next reads again, as
    // the window does after a failed command); other failures are logged and end it.
    bool attempt(Step step, const std::function<void()>& work);
    struct Outcome {
        bool done;
        int retries;
    };
    Outcome retrying(Step step, const std::function<void()>& work);
    // The day's view read again, and the rows of one screen of it.
    void openView();
    void edit(int round);
    void move(int round);
    void ship(int round);
    // Makes the first (or the next) open row of the clerk's work order with parts current.
    bool findOwnRow(bool next = false);
    qint64 openQuantity();

    engine::Database& database_;
    int clerk_;
    QDate today_;
    ClerkLog& log_;
    ClerkAnswers& answers_;
    std::shared_ptr<engine::Recordset> view_;
    std::minstd_rand pause_;   // the wait before another attempt
};

} // namespace department
