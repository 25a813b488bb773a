#pragma once

#include "kit/views/View.h"

#include <memory>
#include <string>

namespace kit {

/// One row of a table view: a content view that fills it, and the identifier under which the table
/// keeps it for reuse once it scrolls out.
class TableViewCell : public View {
public:
    explicit TableViewCell(std::string reuseIdentifier = {});

    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    /// Where a cell's own views go.
    const std::shared_ptr<View>& contentView() const { return contentView_; }

    /// Called before the table hands the cell out again; subclasses reset what the last row left.
    virtual void prepareForReuse() {}

    void layoutSubviews() override;

private:
    std::string reuseIdentifier_;
    std::shared_ptr<View> contentView_;
};

using TableViewCellPtr = std::shared_ptr<TableViewCell>;

} // namespace kit
