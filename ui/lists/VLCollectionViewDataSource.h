#pragma once

#include "kit/views/CollectionViewDataSource.h"

#include <cstddef>

namespace velmora {

/// What the game's lists ask beyond the items: which sections have a title, and how tall the items
/// are (every item is as wide as the list).
class VLCollectionViewDataSource : public kit::CollectionViewDataSource {
public:
    /// Asked only about sections the list has.
    virtual bool hasTitleForSection(size_t section) = 0;
    virtual double itemHeightForWidth(double width) = 0;
};

} // namespace velmora
