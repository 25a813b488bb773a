/*
 * Decides whether the game's replay document rides inside the match data or goes through the
 * replay store, and keeps the game's uploaded flag in step with that choice. Sending calls
 * dataToSave, which may move the document outside for good. Receiving runs readContents, then
 * fetchDocumentFor when the document is outside, then takeContents to put both into the game.
 * uploadThen pushes the document to the store and keeps at most one request held at a time.
 * includeExport_ is the state these paths share.
 */
#include "online/game/OnlineGameDocument.h"

#include "kit/foundation/Log.h"
#include "online/game/OnlineGame.h"

namespace velmora {

// The data is first built with the document, and the switch happens only when that reaches the
// match's size limit. includeExport_ is never set back to true here, so later saves skip the
// trial. For example, with a limit of 65536 and inside data of 70000 bytes, the flag drops,
// uploaded is recomputed, and the data without the document is sent.
kit::Data OnlineGameDocument::dataToSave() {
    if (includeExport_) {
        auto inside = OnlineGameExport::dataFromGameIncludeExport(game_, true);
        if (inside.size() < game_.match().matchDataMaximumSize) return inside;
        includeExport_ = false;
        updateUploaded();
    }
    return OnlineGameExport::dataFromGameIncludeExport(game_, false);
}

kit::Expected<OnlineGameDocument::MatchContents>
OnlineGameDocument::readContents(const kit::TurnBasedMatch& match, const kit::Data& data) const {
    // Empty data gives empty contents rather than an error, so a match with no data yet reads
    // cleanly.
    if (data.empty()) return MatchContents{};
    auto read = OnlineGameExport::readMatchData(game_, match, data);
    if (!read) return read.error();
    return MatchContents{std::move(*read)};
}

void OnlineGameDocument::takeContents(MatchContents contents, std::optional<kit::Dictionary> document) {
    // Empty contents, or read data that carried its document, keep the document inside. Read data
    // without it marks the document as travelling outside.
    includeExport_ = !contents || OnlineGameExport::updateGameWithReadData(game_, std::move(*contents));
    if (document) game_.setExportDictionary(std::move(*document));
    // This is recomputed after every take, since both the flag and the creator may have just
    // changed.
    updateUploaded();
}

void OnlineGameDocument::fetchDocumentFor(const MatchContents& contents, DocumentCallback then) {
    const auto& replays = game_.context().replays;
    // In these cases `then` runs before this method returns, so callers must handle a synchronous
    // answer.
    if (!contents || contents->documentInside() || !replays) return then(std::nullopt, std::nullopt);
    // The identifier named in the data wins; without one, the game's own identifier is asked for.
    const std::string identifier = contents->exportIdentifier.value_or(game_.exportIdentifier());
    replays->downloadDictionary(identifier, std::move(then));
}

void OnlineGameDocument::uploadThen(OnlineErrorCallback next) {
    const auto& replays = game_.context().replays;
    if (!replays) {
        // Without a replay store the document stays here; the turn itself must still travel.
        kit::logWarning("OnlineGame: no replay store; the replay document stays on this computer");
        return next(std::nullopt);
    }
    auto weak = game_.weakSelf();
    // The earlier request is passed to the store along with the new upload, and the new request
    // replaces it in uploadRequest_.
    auto previous = std::move(uploadRequest_);
    uploadRequest_ = replays->uploadDictionary(game_.exportDictionary(), game_.exportIdentifier(), previous,
                                               [weak, next](std::optional<kit::Error> error) {
                                                   // The request is cleared through a weak reference,
                                                   // so a late answer never touches a destroyed game;
                                                   // `next` still receives the error either way.
                                                   if (auto game = weak.lock())
                                                       game->document().uploadRequest_.reset();
                                                   next(error);
                                               });
}

void OnlineGameDocument::updateUploaded() {
    // The game counts as uploaded only when the document travels outside and the local player is
    // the creator.
    game_.setUploaded(!includeExport_ && game_.creatorID() == game_.localPlayerID());
}

} // namespace velmora
