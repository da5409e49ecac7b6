#pragma once

// Saved passwords whose key file cannot be trusted (other users may read it, or it is
// damaged): the user is told what is wrong with which file and how to mend it, and the
// program goes on as if no password had been saved.

#include <QString>

#include <functional>

class CKelvaneOptions;

namespace app {

// What read gives, or empty text once the user has been told why it cannot be had.
QString readSavedPassword(const std::function<QString()>& read);
// The held login is saved, or the user is told why it was not; the earlier one then stays.
void saveLoginCredentials(const CKelvaneOptions& options);

} // namespace app
