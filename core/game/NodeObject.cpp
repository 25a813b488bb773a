#include "core/game/NodeObject.h"

#include <cstdio>

namespace velmora {

void NodeObject::updateWithNode(const Node& node) {
    reset();
    playerTurn_ = node.playerTurn;
    for (unsigned i = 0; i < node.playCount(); ++i) addPlay(node.plays[i]);
}

void NodeObject::addPlay(const Play& play) { plays_.push_back(PlayObject::playWithPlay(play)); }

Play NodeObject::lastPlay() const { return plays_.empty() ? Play{} : plays_.back()->play(); }

Node NodeObject::node() const {
    Node node;
    node.playerTurn = playerTurn_;
    for (const auto& play : plays_) {
        if (!play || !node.append(play->play())) break;
    }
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
