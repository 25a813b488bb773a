// The two sizes a player's photo is kept in.
#pragma once

namespace kit {

// Square PNGs: Small 96 px, Normal 256 px.
enum class PhotoSize { Small, Normal };

} // namespace kit
