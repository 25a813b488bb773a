#pragma once

#include "app/settings/SettingCellDelegate.h"
#include "core/services/Setting.h"
#include "kit/views/TableViewCell.h"

#include <memory>
#include <string>

namespace velmora {

/// The base of the settings screen's rows: the row's type and who hears about it.
class SettingCell : public kit::TableViewCell {
public:
    explicit SettingCell(std::string reuseIdentifier);

    /// The height of a row of this type in a table of this width: by the cell class that shows it.
    static double heightForSettingTypeConstraintToWidth(SettingType type, double width);
    /// The reuse identifier of the cells that show rows of this type.
    static std::string reuseIdentifierForType(SettingType type);
    /// A new cell of the class that shows rows of this type.
    static std::shared_ptr<SettingCell> makeForType(SettingType type);

    SettingType settingType() const { return settingType_; }
    virtual void setSettingType(SettingType type) { settingType_ = type; }
    std::shared_ptr<SettingCellDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<SettingCellDelegate> delegate) { delegate_ = std::move(delegate); }

private:
    SettingType settingType_ = SettingTypeSound;
    std::weak_ptr<SettingCellDelegate> delegate_;
};

} // namespace velmora
