// Writes binary property lists that the strict reader gives back unchanged: strings keep every byte,
// nulls keep their place, every 64-bit integer and every date keeps its value.
#pragma once

#include "kit/foundation/Value.h"

namespace kit::detail {

Data writeBinaryPlistValue(const Value& value);

} // namespace kit::detail
