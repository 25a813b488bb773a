/*
 * Computes and keeps the frames of a collection view's headers, items and footers, section by
 * section down one column of content. prepare walks the sections, asking the view's delegate for
 * sizes or falling back on its own settings, and placeItems wraps one section's items into lines.
 * The frames are stored per section and later queried by rectangle, by item or by supplementary
 * kind; the queries see the frames of the last prepare. Each setter calls the invalidation handler
 * so whoever set it can lay out again.
 */
#include "kit/views/CollectionViewFlowLayout.h"

#include "kit/views/CollectionView.h"

#include <algorithm>

namespace kit {

namespace {
// Rounding slack when deciding whether one more item fits on a line.
constexpr double kFitTolerance = 1e-6;
} // namespace

void CollectionViewFlowLayout::setItemSize(Size size) {
    itemSize_ = size;
    invalidate();
}

void CollectionViewFlowLayout::setMinimumLineSpacing(double spacing) {
    lineSpacing_ = spacing;
    invalidate();
}

void CollectionViewFlowLayout::setMinimumInteritemSpacing(double spacing) {
    interitemSpacing_ = spacing;
    invalidate();
}

void CollectionViewFlowLayout::setHeaderReferenceSize(Size size) {
    headerSize_ = size;
    invalidate();
}

void CollectionViewFlowLayout::setFooterReferenceSize(Size size) {
    footerSize_ = size;
    invalidate();
}

void CollectionViewFlowLayout::setSectionInset(const EdgeInsets& insets) {
    sectionInset_ = insets;
    invalidate();
}

// With no handler set, a changed setting only takes effect at the next prepare.
void CollectionViewFlowLayout::invalidate() {
    if (invalidated_) invalidated_();
}

void CollectionViewFlowLayout::prepare(CollectionView& view) {
    // Frames are rebuilt from scratch on each call; y runs down the content, so each section
    // starts where the previous one's footer, items or header ended.
    sections_.clear();
    const double width = view.bounds().width();
    auto delegate = view.delegate();
    double y = 0;
    for (size_t s = 0; s < view.numberOfSections(); ++s) {
        SectionFrames frames;
        // When a delegate is set it decides the height for every section; only the height is used,
        // since headers and footers take the view's width.
        const double headerHeight =
            delegate ? delegate->referenceSizeForHeader(view, *this, s).height : headerSize_.height;
        // A zero or negative height leaves the header out: it stays nullopt and takes no space.
        if (headerHeight > 0) {
            frames.header = Rect{0, y, width, headerHeight};
            y += headerHeight;
        }
        y = placeItems(view, s, y, frames);
        const double footerHeight =
            delegate ? delegate->referenceSizeForFooter(view, *this, s).height : footerSize_.height;
        if (footerHeight > 0) {
            frames.footer = Rect{0, y, width, footerHeight};
            y += footerHeight;
        }
        sections_.push_back(std::move(frames));
    }
    // The content is exactly as wide as the view; its height is wherever the last section ended.
    contentSize_ = {width, y};
}

// Returns the y just below the section's bottom inset. An empty section adds neither items nor
// insets, so its header and footer touch.
double CollectionViewFlowLayout::placeItems(CollectionView& view, size_t section, double top,
                                            SectionFrames& frames) {
    const size_t count = view.numberOfItemsInSection(section);
    if (count == 0) return top;
    auto delegate = view.delegate();
    const double left = sectionInset_.left;
    // right is the furthest x an item may reach; items are never shrunk, so one wider than the
    // space still gets a line of its own.
    const double right = view.bounds().width() - sectionInset_.right;
    double lineTop = top + sectionInset_.top;
    double lineHeight = 0;
    double x = left;
    size_t lineStart = 0;
    // Items smaller than their line sit in its middle.
    auto closeLine = [&](size_t end) {
        for (size_t i = lineStart; i < end; ++i) {
            Rect& r = frames.items[i];
            r.origin.y = lineTop + (lineHeight - r.height()) / 2;
        }
    };
    for (size_t i = 0; i < count; ++i) {
        const Size size =
            delegate ? delegate->collectionViewLayoutSizeForItemAtIndexPath(view, *this, {section, i})
                     : itemSize_;
        // i > lineStart keeps at least one item per line. With width 200, no insets, items 50 wide
        // and spacing 10, x runs 0, 60, 120; a fourth item at x = 180 would end at 230 > 200, so
        // it starts a new line.
        if (i > lineStart && x + size.width > right + kFitTolerance) {
            closeLine(i);
            // The next line starts below this line's tallest item plus the line spacing.
            lineTop += lineHeight + lineSpacing_;
            lineHeight = 0;
            x = left;
            lineStart = i;
        }
        frames.items.push_back({x, lineTop, size.width, size.height});
        x += size.width + interitemSpacing_;
        lineHeight = std::max(lineHeight, size.height);
    }
    closeLine(count);
    // The last line's height and the bottom inset close the section.
    return lineTop + lineHeight + sectionInset_.bottom;
}

std::vector<CollectionViewLayoutAttributes>
CollectionViewFlowLayout::layoutAttributesForElementsInRect(const Rect& rect) const {
    std::vector<CollectionViewLayoutAttributes> found;
    // Comparisons are strict: an element that only touches the rectangle's edge, or has zero width
    // or height, is not found.
    auto meets = [&](const Rect& r) {
        return r.width() > 0 && r.height() > 0 && r.maxY() > rect.minY() && r.minY() < rect.maxY() &&
               r.maxX() > rect.minX() && r.minX() < rect.maxX();
    };
    for (size_t s = 0; s < sections_.size(); ++s) {
        const SectionFrames& frames = sections_[s];
        // Headers and footers are reported with item 0, the same path
        // layoutAttributesForSupplementaryView accepts.
        if (frames.header && meets(*frames.header)) found.push_back({{s, 0}, kSectionHeader, *frames.header});
        for (size_t i = 0; i < frames.items.size(); ++i)
            if (meets(frames.items[i])) found.push_back({{s, i}, {}, frames.items[i]});
        if (frames.footer && meets(*frames.footer)) found.push_back({{s, 0}, kSectionFooter, *frames.footer});
    }
    return found;
}

std::optional<CollectionViewLayoutAttributes>
CollectionViewFlowLayout::layoutAttributesForItem(IndexPath path) const {
    if (path.section >= sections_.size() || path.item >= sections_[path.section].items.size())
        return std::nullopt;
    return CollectionViewLayoutAttributes{path, {}, sections_[path.section].items[path.item]};
}

std::optional<CollectionViewLayoutAttributes>
CollectionViewFlowLayout::layoutAttributesForSupplementaryView(const std::string& kind,
                                                               IndexPath path) const {
    // Only item 0 names a section's supplementary view; any other item, an unknown kind or a
    // left-out header or footer gives nullopt.
    if (path.section >= sections_.size() || path.item != 0) return std::nullopt;
    const SectionFrames& frames = sections_[path.section];
    const std::optional<Rect>& frame = kind == kSectionHeader   ? frames.header
                                       : kind == kSectionFooter ? frames.footer
                                                                : std::nullopt;
    if (!frame) return std::nullopt;
    return CollectionViewLayoutAttributes{path, kind, *frame};
}

} // namespace kit
