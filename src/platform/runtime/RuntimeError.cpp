/*
 * Stores the text as UTF-8 in the base exception, beside the number.
 */
#include "platform/runtime/RuntimeError.h"

namespace runtime {

RuntimeError::RuntimeError(int number, const QString& text)
    : std::runtime_error(text.toStdString())
    , number_(number)
{
}

} // namespace runtime
