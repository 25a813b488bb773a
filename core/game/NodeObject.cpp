/*
 * Holds one turn's plays as PlayObjects, converts them to and from a Node record, and archives
 * them under player_turn and plays.
 */
#include "core/game/NodeObject.h"

#include "kit/formats/KeyedArchiver.h"
#include "kit/formats/KeyedUnarchiver.h"

#include <cstdio>

namespace velmora {

void NodeObject::updateWithNode(const Node& node) {
    reset();
    playerTurn_ = node.playerTurn;
    // Only the first playCount entries of node.plays are copied. reset clears the plays; the turn
    // is overwritten separately.
    for (unsigned i = 0; i < node.playCount(); ++i) addPlay(node.plays[i]);
}

void NodeObject::addPlay(const Play& play) { plays_.push_back(PlayObject::playWithPlay(play)); }

Play NodeObject::lastPlay() const { return plays_.empty() ? Play{} : plays_.back()->play(); }

Node NodeObject::node() const {
    Node node;
    node.playerTurn = playerTurn_;
    for (const auto& play : plays_) {
        // Copying stops at the first null play or the first play Node::append refuses, and every
        // later play is left out.
        if (!play || !node.append(play->play())) break;
    }
    return node;
}

void NodeObject::encodeWithCoder(kit::KeyedArchiver& coder) const {
    coder.encodeInt64("player_turn", static_cast<std::int64_t>(playerTurn_));
    coder.encodeArray("plays", plays_);
}

std::shared_ptr<NodeObject> NodeObject::initWithCoder(kit::KeyedUnarchiver& coder) {
    auto node = std::make_shared<NodeObject>();
    const std::int64_t playerTurn = coder.decodeInt64("player_turn");
    // A turn other than 0 or 1 is reported to the coder. Null plays are removed, and reported if
    // there were any, so the object never holds a null play.
    if (playerTurn < 0 || playerTurn > 1) coder.failWithError("a turn's player is neither 0 nor 1");
    node->playerTurn_ = static_cast<std::uint64_t>(playerTurn);
    node->plays_ = coder.decodeArray<PlayObject>("plays");
    if (std::erase(node->plays_, nullptr) > 0) coder.failWithError("a turn holds an empty play");
    return node;
}

std::string NodeObject::description() const {
    char head[64];
    std::snprintf(head, sizeof head, "<NodeObject %p: P%llu | ", static_cast<const void*>(this),
                  static_cast<unsigned long long>(playerTurn_ + 1));
    std::string text = head;
    for (std::size_t i = 0; i < plays_.size(); ++i) {
        if (i > 0) text += " | ";
        if (plays_[i]) text += plays_[i]->description();
    }
    return text + ">";
}

} // namespace velmora
