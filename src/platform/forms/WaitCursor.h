#pragma once

// Shows the wait pointer for as long as it lives; guards nest, and the normal pointer returns
// when the last one ends, whichever way its scope is left.

namespace forms {

class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace forms
