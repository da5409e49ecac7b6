/*
 * Checks that a guard object shows the wait pointer exactly as long as it lives, read from Qt's
 * application-wide override cursor.
 */
#include "platform/forms/WaitCursor.h"

#include <QCursor>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

bool showingWaitPointer()
{
    const QCursor* cursor = QGuiApplication::overrideCursor();
    return cursor && cursor->shape() == Qt::WaitCursor;
}

} // namespace

TEST(WaitCursor, NestedGuardsKeepTheWaitPointerUntilTheLastEnds)
{
    {
        forms::WaitCursor outer;
        {
            forms::WaitCursor inner;
            EXPECT_TRUE(showingWaitPointer());
        }
        EXPECT_TRUE(showingWaitPointer());
    }
    // Qt stacks override cursors, so null means both guards took theirs off again.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(WaitCursor, RestoresThePointerWhenAnErrorLeavesTheScope)
{
    try {
        forms::WaitCursor wait;
        // Unwinding destroys the guard before the handler is entered.
        throw std::runtime_error("failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}
