/*
 * Declares PlayObject, an archivable object holding one Play's kind, position and sub-state. Its
 * factory returns a shared_ptr, for lists and archives of plays.
 */
#pragma once

#include "core/board/Play.h"
#include "kit/formats/Archivable.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace velmora {

/// A play as an object, for archives and lists.
class PlayObject : public kit::Archivable {
public:
    static constexpr std::string_view kArchiveClassName = "PlayObject";

    PlayObject() = default;
    explicit PlayObject(const Play& play);
    static std::shared_ptr<PlayObject> playWithPlay(const Play& play) { return std::make_shared<PlayObject>(play); }

    Play play() const;
    std::string description() const;

    std::string archiveClassName() const override { return std::string(kArchiveClassName); }
    void encodeWithCoder(kit::KeyedArchiver& coder) const override;
    static std::shared_ptr<PlayObject> initWithCoder(kit::KeyedUnarchiver& coder);

    std::uint8_t kind() const { return kind_; }
    void setKind(std::uint8_t kind) { kind_ = kind; }
    std::int8_t positionX() const { return positionX_; }
    std::int8_t positionY() const { return positionY_; }
    std::uint8_t subState() const { return subState_; }
    void setSubState(std::uint8_t subState) { subState_ = subState; }

private:
    // Kind and sub-state are unsigned bytes, so each lies in 0..255.
    std::uint8_t kind_ = 0;
    // Coordinates are signed bytes, so each lies in -128..127. A default object is a play at (0,
    // 0) with kind and sub-state 0.
    std::int8_t positionX_ = 0;
    std::int8_t positionY_ = 0;
    std::uint8_t subState_ = 0;
};

} // namespace velmora
