#pragma once

namespace kit {

/// How drawn pixels (source) combine with what is already there (destination).
enum class BlendMode {
    Normal,          // source over destination
    Multiply,
    Screen,
    Overlay,
    Darken,
    Lighten,
    Clear,           // erases what the shape covers
    Copy,            // replaces, alpha included
    SourceIn,
    SourceOut,
    SourceAtop,
    DestinationOver,
    DestinationIn,   // keeps the destination where the source is opaque
    DestinationOut,  // erases the destination where the source is opaque
    DestinationAtop,
    Xor,
    PlusLighter,
};

} // namespace kit
