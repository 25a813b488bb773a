#pragma once

#include "kit/graphics/EdgeInsets.h"
#include "kit/graphics/Rect.h"
#include "kit/views/CollectionViewLayoutAttributes.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kit {

class CollectionView;

/// Places a collection view's items in lines from left to right, the lines from top to bottom,
/// section after section: a header above each section, its insets around its items and a footer
/// below. Headers and footers span the view's width; one of zero height is left out.
class CollectionViewFlowLayout {
public:
    static constexpr const char* kSectionHeader = "SectionHeader";
    static constexpr const char* kSectionFooter = "SectionFooter";

    Size itemSize() const { return itemSize_; }
    void setItemSize(Size size);
    /// The space between two lines of items.
    double minimumLineSpacing() const { return lineSpacing_; }
    void setMinimumLineSpacing(double spacing);
    /// The space between two items of one line.
    double minimumInteritemSpacing() const { return interitemSpacing_; }
    void setMinimumInteritemSpacing(double spacing);
    Size headerReferenceSize() const { return headerSize_; }
    void setHeaderReferenceSize(Size size);
    Size footerReferenceSize() const { return footerSize_; }
    void setFooterReferenceSize(Size size);
    EdgeInsets sectionInset() const { return sectionInset_; }
    void setSectionInset(const EdgeInsets& insets);

    /// Computes every frame from the view's section and item counts and its delegate's sizes.
    void prepare(CollectionView& view);
    Size contentSize() const { return contentSize_; }
    /// The elements whose frames meet the rectangle, in section order (header, items, footer).
    std::vector<CollectionViewLayoutAttributes> layoutAttributesForElementsInRect(const Rect& rect) const;
    std::optional<CollectionViewLayoutAttributes> layoutAttributesForItem(IndexPath indexPath) const;
    std::optional<CollectionViewLayoutAttributes>
    layoutAttributesForSupplementaryView(const std::string& kind, IndexPath indexPath) const;

    /// Run when a setting changes, so the view lays its items out again.
    void setInvalidationHandler(std::function<void()> handler) { invalidated_ = std::move(handler); }

private:
    struct SectionFrames {
        std::optional<Rect> header;
        std::vector<Rect> items;
        std::optional<Rect> footer;
    };

    void invalidate();
    double placeItems(CollectionView& view, size_t section, double top, SectionFrames& frames);

    Size itemSize_{50, 50};
    double lineSpacing_ = 10;
    double interitemSpacing_ = 10;
    Size headerSize_;
    Size footerSize_;
    EdgeInsets sectionInset_;
    std::vector<SectionFrames> sections_;
    Size contentSize_;
    std::function<void()> invalidated_;
};

} // namespace kit
