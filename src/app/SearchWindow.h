#pragma once

// The search window as the frame makes it: handed the shipments window as the window that
// shows its results, and wired to the frame's AutoRefresh submenu.

class frmSearch;

// The one search window: made, wired, loaded and placed on first use and again after it was
// closed. When loading fails the window closes again, giving the shipments window back its tab.
frmSearch& SearchForm();
