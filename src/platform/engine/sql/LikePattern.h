#pragma once

// The dialect's Like: * any run of characters, ? one character, # one digit, [abc] one of
// the listed characters, [a-z] one in the range, [!...] one not listed; [*], [?] and [#]
// match themselves. Letters match without regard to case.

#include <QString>

namespace engine::sql {

// FunctionError 93 (invalid pattern string) for an unclosed '['.
bool likeMatches(const QString& text, const QString& pattern);

} // namespace engine::sql
