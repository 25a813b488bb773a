#pragma once

namespace kit {

/// What an animation shows outside its active time: nothing (Removed), its first value before it
/// begins (Backwards), its last value after it ends (Forwards), or both.
enum class FillMode { Removed, Forwards, Backwards, Both };

} // namespace kit
