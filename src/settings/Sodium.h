#pragma once

namespace settings {

// Makes libsodium ready before its first use; raises SettingsError when it cannot start.
void RequireSodium();

} // namespace settings
