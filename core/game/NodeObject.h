#pragma once

#include "core/board/Node.h"
#include "core/game/PlayObject.h"
#include "kit/formats/Archivable.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

/// The plays of one turn as an object: a player's current or last turn, archived with the player.
class NodeObject : public kit::Archivable {
public:
    static constexpr std::string_view kArchiveClassName = "NodeObject";

    NodeObject() = default;
    explicit NodeObject(const Node& node) { updateWithNode(node); }
    static std::shared_ptr<NodeObject> nodeWithNode(const Node& node) { return std::make_shared<NodeObject>(node); }

    /// Takes the node's turn and its plays, replacing the ones held.
    void updateWithNode(const Node& node);
    void addPlay(const Play& play);
    void reset() { plays_.clear(); }

    std::size_t playsCount() const { return plays_.size(); }
    /// The last play, or the all-zero play when there is none.
    Play lastPlay() const;
    /// The turn as a record: at most its first four plays.
    Node node() const;
    std::string description() const;

    std::string archiveClassName() const override { return std::string(kArchiveClassName); }
    void encodeWithCoder(kit::KeyedArchiver& coder) const override;
    static std::shared_ptr<NodeObject> initWithCoder(kit::KeyedUnarchiver& coder);

    std::uint64_t playerTurn() const { return playerTurn_; }
    void setPlayerTurn(std::uint64_t playerTurn) { playerTurn_ = playerTurn; }
    const std::vector<std::shared_ptr<PlayObject>>& plays() const { return plays_; }

private:
    std::uint64_t playerTurn_ = 0;
    std::vector<std::shared_ptr<PlayObject>> plays_;
};

} // namespace velmora
