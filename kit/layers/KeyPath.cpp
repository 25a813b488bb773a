/*
 * Maps animation names to key paths and back, each way by a linear search of one fixed table.
 */
#include "kit/layers/KeyPath.h"

#include <array>
#include <utility>

namespace kit {
namespace {

// Both "transform.rotation" and "transform.rotation.z" name TransformRotation; keyPathName takes
// the first matching row, so it gives back the shorter name.
constexpr std::array<std::pair<std::string_view, KeyPath>, 30> kNames{{
    {"position", KeyPath::Position},
    {"position.x", KeyPath::PositionX},
    {"position.y", KeyPath::PositionY},
    {"bounds", KeyPath::Bounds},
    {"bounds.size", KeyPath::BoundsSize},
    {"bounds.size.width", KeyPath::BoundsWidth},
    {"bounds.size.height", KeyPath::BoundsHeight},
    {"anchorPoint", KeyPath::AnchorPoint},
    {"transform", KeyPath::Transform},
    {"transform.scale", KeyPath::TransformScale},
    {"transform.scale.x", KeyPath::TransformScaleX},
    {"transform.scale.y", KeyPath::TransformScaleY},
    {"transform.rotation", KeyPath::TransformRotation},
    {"transform.rotation.z", KeyPath::TransformRotation},
    {"transform.translation", KeyPath::TransformTranslation},
    {"transform.translation.x", KeyPath::TransformTranslationX},
    {"transform.translation.y", KeyPath::TransformTranslationY},
    {"opacity", KeyPath::Opacity},
    {"backgroundColor", KeyPath::BackgroundColor},
    {"cornerRadius", KeyPath::CornerRadius},
    {"borderWidth", KeyPath::BorderWidth},
    {"borderColor", KeyPath::BorderColor},
    {"shadowColor", KeyPath::ShadowColor},
    {"shadowOffset", KeyPath::ShadowOffset},
    {"shadowOpacity", KeyPath::ShadowOpacity},
    {"shadowRadius", KeyPath::ShadowRadius},
    {"contents", KeyPath::Contents},
    {"fillColor", KeyPath::FillColor},
    {"strokeColor", KeyPath::StrokeColor},
    {"lineWidth", KeyPath::LineWidth},
}};

} // namespace

// An exact, case-sensitive match; a partial name such as "shadow", or any name not in the table,
// gives none.
std::optional<KeyPath> keyPathNamed(std::string_view name) {
    for (const auto& [text, path] : kNames)
        if (text == name) return path;
    return std::nullopt;
}

// Every enum value has a row, so the empty result comes only for a value cast from outside the
// enum.
std::string_view keyPathName(KeyPath path) {
    for (const auto& [text, p] : kNames)
        if (p == path) return text;
    return {};
}

} // namespace kit
