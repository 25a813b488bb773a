#pragma once

namespace velmora {

/// How a stack moves to a screen and back from it.
enum class VLTransitionStyle {
    /// The incoming screen slides over the outgoing one (the usual screens).
    Slide,
    /// The screens cross-fade (screens that animate their own content in: the game, the tutorial,
    /// the game's end).
    Fade,
};

} // namespace velmora
