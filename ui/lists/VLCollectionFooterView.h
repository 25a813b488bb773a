#pragma once

#include "kit/views/CollectionReusableView.h"

namespace velmora {

/// The empty gap that ends a section before the next titled one.
class VLCollectionFooterView : public kit::CollectionReusableView {
public:
    using kit::CollectionReusableView::CollectionReusableView;
};

} // namespace velmora
