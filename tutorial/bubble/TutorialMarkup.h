#pragma once

#include "kit/text/AttributedString.h"

#include <optional>
#include <string>

/// The tutorial's text markup: [bold], (bold in player 1's colour), {bold in player 2's colour}.
namespace velmora::TutorialMarkup {

/// The text without its marks, in the text font and colour, each marked stretch styled; none for an
/// empty text. Marks are used one after another: a mark without its closing mark, and marks inside
/// another mark, are dropped from the text and style nothing.
std::optional<kit::AttributedString> attributedStringWithTutorialText(const std::string& text,
                                                                      double fontSize);
/// The same at 16 points on a tablet, 14 on a phone.
std::optional<kit::AttributedString> attributedStringWithTutorialText(const std::string& text);

/// Whether every opening mark has its closing mark later in the text and no marks nest or stray.
bool isWellFormed(const std::string& text);

} // namespace velmora::TutorialMarkup
