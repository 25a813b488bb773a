#pragma once

#include "kit/foundation/Expected.h"
#include "kit/foundation/Value.h"
#include "kit/gamekit/TurnBasedMatch.h"
#include "online/game/OnlineCompletion.h"
#include "online/game/OnlineGameExport.h"
#include "online/game/ReplayTransfer.h"

#include <functional>
#include <memory>
#include <optional>

namespace velmora {

class OnlineGame;

/// Where an online game's replay document travels: inside the match data while it fits, through the
/// replay store for good once it does not. Writes the data to send, reads received data, and moves the
/// document to and from the store when it travels outside. A part of its game; main thread only.
class OnlineGameDocument {
public:
    /// Read match data; none for empty data, which keeps the document inside.
    using MatchContents = std::optional<OnlineGameExport::ReadMatchData>;
    using DocumentCallback = std::function<void(std::optional<kit::Dictionary>, std::optional<kit::Error>)>;

    explicit OnlineGameDocument(OnlineGame& game)
        : game_(game) {}
    OnlineGameDocument(const OnlineGameDocument&) = delete;
    OnlineGameDocument& operator=(const OnlineGameDocument&) = delete;

    bool matchDataIncludeExport() const { return includeExport_; }
    /// The data to send; the document leaves it for good once it no longer fits.
    kit::Data dataToSave();
    /// Reads and checks data that came with `match`, none of it in the game yet.
    kit::Expected<MatchContents> readContents(const kit::TurnBasedMatch& match, const kit::Data& data) const;
    /// Puts read contents into the game. A document from the replay store is the whole game up to the
    /// data's turn, so it replaces the one held; without one the held document stays.
    void takeContents(MatchContents contents, std::optional<kit::Dictionary> document);
    /// The document for the contents from the replay store; answers at once, with none, when no
    /// download is needed (inside the data, or no replay store to ask).
    void fetchDocumentFor(const MatchContents& contents, DocumentCallback then);
    /// Uploads the game's document, cancelling the upload before it, then runs `next` with the
    /// upload's error. Without a replay store the document stays here and `next` runs at once.
    void uploadThen(OnlineErrorCallback next);
    /// Only the creator uploads a document that travels outside: the game counts as uploaded then.
    void updateUploaded();

private:
    OnlineGame& game_;
    bool includeExport_ = true;
    std::shared_ptr<ReplayTransfer::Request> uploadRequest_;
};

} // namespace velmora
