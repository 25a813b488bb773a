// What a match's data is as an archive, for everyone who reads it (the game and the match server):
// the class name of its root table and the limits its decoding is held to.
#pragma once

#include "kit/formats/Archivable.h"
#include "kit/formats/KeyedArchiver.h"
#include "kit/formats/KeyedUnarchiver.h"

#include <memory>
#include <string>

#include <string_view>

namespace velmora::MatchDataArchive {

// The root table's class: its entries are the match data's keys.
inline constexpr std::string_view kTableClassName = "MatchData";

// Far above a real game's data (the match data limit), far below what could hurt a reader.
kit::ArchiveLimits limits();

// The root table. A reader keeps only the entries `Keys` names; writing writes every entry.
template <const auto& Keys>
class Table : public kit::Archivable {
public:
    static constexpr std::string_view kArchiveClassName = kTableClassName;
    kit::Dictionary entries;

    std::string archiveClassName() const override { return std::string(kArchiveClassName); }
    void encodeWithCoder(kit::KeyedArchiver& coder) const override {
        for (const auto& [key, value] : entries)
            coder.encodeValue(key, value);
    }
    static std::shared_ptr<Table> initWithCoder(kit::KeyedUnarchiver& coder) {
        auto table = std::make_shared<Table>();
        for (const char* key : Keys)
            if (coder.containsKey(key)) table->entries[key] = coder.decodeValue(key);
        return table;
    }
};

} // namespace velmora::MatchDataArchive
