#pragma once

#include "kit/views/View.h"

#include <memory>
#include <string>

namespace kit {

/// A view a collection view shows for an item or a section's header or footer, and keeps under its
/// reuse identifier once it scrolls out.
class CollectionReusableView : public View {
public:
    using View::View;

    /// The identifier it was registered and dequeued under.
    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    /// Called before the collection view hands the view out again; subclasses reset what the last
    /// item left (also called on visible cells to redraw them with new colours or texts).
    virtual void prepareForReuse() {}

private:
    friend class CollectionView;
    std::string reuseIdentifier_;
};

using CollectionReusableViewPtr = std::shared_ptr<CollectionReusableView>;

} // namespace kit
