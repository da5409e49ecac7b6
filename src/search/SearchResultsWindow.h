#pragma once

// What the search window needs of the window that shows its results (the shipments window),
// which the frame hands it: the tabs, the refresh timer, the caption and the rows shown.

#include "search/BoundStatement.h"

#include <QString>

namespace search {

class SearchResultsWindow {
public:
    virtual ~SearchResultsWindow() = default;

    // The selected tab, 1 to 6; selecting one reloads its view and the window's normal
    // caption, also when it was selected already.
    virtual int selectedTab() const = 0;
    virtual void selectTab(int tab) = 0;
    virtual void setTabStripEnabled(bool enabled) = 0;
    virtual void setRefreshTimerEnabled(bool enabled) = 0;
    virtual void setCaption(const QString& caption) = 0;
    // Whether the rows shown can be changed.
    virtual bool rowsUpdatable() const = 0;
    // Shows the rows of a statement instead.
    virtual void showRows(const BoundStatement& statement) = 0;
    // Reloads the view of the selected tab once more.
    virtual void reloadView() = 0;
};

} // namespace search
