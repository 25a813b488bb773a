#pragma once

#include "kit/graphics/Rect.h"
#include "kit/views/IndexPath.h"

#include <string>

namespace kit {

/// Where one element of a collection view goes: an item (empty kind) or a supplementary view of a
/// kind (a section header or footer), with its frame in content coordinates.
struct CollectionViewLayoutAttributes {
    IndexPath indexPath;
    std::string kind;
    Rect frame;

    bool isItem() const { return kind.empty(); }
    bool operator==(const CollectionViewLayoutAttributes&) const = default;
};

} // namespace kit
