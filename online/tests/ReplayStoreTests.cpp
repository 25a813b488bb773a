/*
 * Exercises the replay store over a local folder store. The fixture's upload and download helpers
 * start one request, drain the virtual-clock run loop and return its single answer, falling back
 * to a failure answer when none came. Tests cover the stored JSON form, cancelling an earlier
 * upload by passing it to a later one, replacing a game's own record while refusing another game's
 * document under the same identifier, rejecting malformed identifiers before anything is written,
 * failing to write the temporary file, and how a download tells a missing object apart from
 * unreadable content.
 */
#include "core/replay/GameExport.h"
#include "kit/cloud/CloudError.h"
#include "kit/formats/Json.h"
#include "kit/foundation/FileIO.h"
#include "online/tests/ReplayTestSupport.h"

#include <gtest/gtest.h>
#include <thread>

namespace velmora::test {
namespace {

class ReplayStoreTest : public ::testing::Test {
protected:
    // The virtual clock lets runUntilIdle drain every queued callback without waiting in real
    // time.
    void SetUp() override { kit::RunLoop::sharedInstance().useVirtualClock(); }

    std::optional<kit::Error> upload(const kit::Dictionary& document, const std::string& identifier) {
        // The outer optional records whether the completion ran at all; the inner one is the error
        // it reported, empty on success.
        std::optional<std::optional<kit::Error>> answer;
        local.store->uploadDocument(document, identifier, nullptr,
                                    [&](const std::optional<kit::Error>& error) { answer = error; });
        kit::RunLoop::sharedInstance().runUntilIdle();
        EXPECT_TRUE(answer.has_value()) << "no answer";
        // When no answer came, the failure above is recorded and an error is returned, so a
        // success check on the result also fails.
        return answer.value_or(kit::Error{"test", -1, "no answer"});
    }

    ReplayDownload download(const std::string& identifier) {
        std::optional<ReplayDownload> answer;
        local.store->downloadDictionaryWithIdentifierCompletion(identifier,
                                                                [&](const ReplayDownload& d) { answer = d; });
        kit::RunLoop::sharedInstance().runUntilIdle();
        EXPECT_TRUE(answer.has_value()) << "no answer";
        // Without an answer, the download reports noDocument, so hasDocument checks in the caller
        // fail.
        return answer.value_or(ReplayDownload::noDocument());
    }

    // This helper takes the store as an argument, so each case can run against a fresh folder
    // instead of the fixture's.
    void expectSecondUploadWins(LocalReplayStore& local, bool firstTransferOver);

    LocalReplayStore local{"replay-store-tests"};
    std::shared_ptr<Game> game = playedGame();
};

TEST_F(ReplayStoreTest, DocumentIsStoredAsCompactJsonUnderItsKeyAndReadBack) {
    const std::string id = game->exportIdentifier();
    ASSERT_FALSE(upload(game->exportDictionary(), id).has_value());

    auto stored = kit::readTextFile(local.objectPath(id));
    ASSERT_TRUE(stored.ok()) << "not under velmoragame/replays/" << id << ".json";
    // A newline anywhere in the stored text means it was written pretty-printed rather than
    // compact.
    EXPECT_EQ(stored->find('\n'), std::string::npos) << "pretty-printed";
    auto back = download(id);
    ASSERT_TRUE(back.hasDocument());
    EXPECT_EQ(kit::Value(back.documentValue()), kit::Value(game->exportDictionary()));
}

TEST_F(ReplayStoreTest, UploadingTwiceCancelsTheFirstAndKeepsTheLatest) {
    // The first transfer may still be under way, or already over on its worker, when the second
    // upload cancels it: its caller hears Cancelled either way.
    for (const bool firstTransferOver : {false, true}) {
        SCOPED_TRACE(firstTransferOver ? "first transfer over" : "first transfer under way");
        // Each case gets its own folder name, so the second case never finds the object the first
        // case stored.
        LocalReplayStore fresh{firstTransferOver ? "replay-store-twice-over" : "replay-store-twice"};
        expectSecondUploadWins(fresh, firstTransferOver);
    }
}

void ReplayStoreTest::expectSecondUploadWins(LocalReplayStore& local, bool firstTransferOver) {
    const std::string id = game->exportIdentifier();
    std::vector<std::optional<kit::Error>> answers(2);
    auto first = local.store->uploadDocument(game->exportDictionary(), id, nullptr,
                                             [&](const auto& error) { answers[0] = error; });
    if (firstTransferOver) {
        // The transfer ends on its worker; its answer waits for the main loop.
        for (int i = 0; i < 200 && !std::filesystem::exists(local.objectPath(id)); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_TRUE(std::filesystem::exists(local.objectPath(id)));
    }
    kit::Dictionary later = game->exportDictionary();
    // Changing the theme makes the second document distinguishable, so the final download shows
    // which upload landed.
    later["theme"] = "blue-light";
    auto second =
        local.store->uploadDocument(later, id, first, [&](const auto& error) { answers[1] = error; });
    kit::RunLoop::sharedInstance().runUntilIdle();

    EXPECT_TRUE(first->isCancelled());
    ASSERT_TRUE(answers[0].has_value());
    // Whether or not its transfer had finished, the first caller is answered with Cancelled.
    EXPECT_TRUE(kit::isCloudError(*answers[0], kit::CloudErrorCode::Cancelled));
    EXPECT_FALSE(answers[1].has_value()) << answers[1]->message;
    std::optional<ReplayDownload> back;
    local.store->downloadDictionaryWithIdentifierCompletion(id, [&](const ReplayDownload& d) { back = d; });
    kit::RunLoop::sharedInstance().runUntilIdle();
    ASSERT_TRUE(back && back->hasDocument());
    EXPECT_EQ(back->documentValue().at("theme"), kit::Value("blue-light"));
}

TEST_F(ReplayStoreTest, LaterRecordOfTheSameGameReplacesTheStoredOne) {
    const std::string id = game->exportIdentifier();
    ASSERT_FALSE(upload(game->exportDictionary(), id).has_value());
    // One more play grows the game's record; draining the loop lets the play's follow-up work
    // finish before the document is exported again.
    ASSERT_TRUE(game->ruler()->applyPlay(Play{makeTilePosition(4, 2), PlayKindRegular, TileSubStateNone}));
    kit::RunLoop::sharedInstance().runUntilIdle();

    EXPECT_FALSE(upload(game->exportDictionary(), id).has_value());
    // The stored document now has as many boards as the longer game, so the second upload replaced
    // the first.
    EXPECT_EQ(download(id).documentValue().at("gameboard_states").size(),
              kit::Value(game->exportDictionary())["gameboard_states"].size());
}

TEST_F(ReplayStoreTest, AnotherGamesReplayUnderTheSameIdentifierIsNeverOverwritten) {
    const std::string id = game->exportIdentifier();
    ASSERT_FALSE(upload(game->exportDictionary(), id).has_value());
    // The other game shares the first game's creation time but opens with a different play, (1,4)
    // against (0,3), so its document differs under the same identifier.
    auto other = Game::make(GameModeLocal);
    other->setCreatedAt(game->createdAt());
    other->setup();
    ASSERT_TRUE(other->ruler()->applyPlay(Play{makeTilePosition(1, 4), PlayKindRegular, TileSubStateNone}));
    kit::RunLoop::sharedInstance().runUntilIdle();

    auto refused = upload(other->exportDictionary(), id);
    ASSERT_TRUE(refused.has_value());
    EXPECT_TRUE(kit::isCloudError(*refused, kit::CloudErrorCode::AlreadyExists));
    // After the refusal, the stored document is still the first game's.
    EXPECT_EQ(kit::Value(download(id).documentValue()), kit::Value(game->exportDictionary()));
}

TEST_F(ReplayStoreTest, IdentifiersOutsideTheReplayFormAreRefusedBeforeTouchingAFileOrKey) {
    // Accepted identifiers are exactly 17 digits, optionally followed by one r; these fail by path
    // escape, length, stray characters, a trailing slash, a doubled suffix, or no digits.
    for (std::string id : {"../../escape", "2023111422131234", "20231114221312345x", "2023111422131234/",
                           "20231114221312345rr", "abc"}) {
        auto error = upload(game->exportDictionary(), id);
        ASSERT_TRUE(error.has_value()) << id;
        EXPECT_TRUE(kit::isCloudError(*error, kit::CloudErrorCode::InvalidName)) << id;
        auto downloaded = download(id);
        EXPECT_TRUE(downloaded.isFailure()) << id;
    }
    // No cloud folder exists afterwards, so none of the refused uploads or downloads touched the
    // store.
    EXPECT_FALSE(std::filesystem::exists(local.folder / "cloud"));
    EXPECT_TRUE(ReplayStore::isValidIdentifier("20231114221312345"));
    EXPECT_TRUE(ReplayStore::isValidIdentifier("20231114221312345r"));
}

TEST_F(ReplayStoreTest, MissingDocumentOrIdentifierSendsNothingAndNeverAnswers) {
    bool answered = false;
    // An empty document or an empty identifier returns no request and never calls the completion,
    // which the flag checks after the loop drains.
    auto noDocument = local.store->uploadDocument({}, game->exportIdentifier(), nullptr,
                                                  [&](const auto&) { answered = true; });
    auto noIdentifier = local.store->uploadDocument(game->exportDictionary(), "", nullptr,
                                                    [&](const auto&) { answered = true; });
    kit::RunLoop::sharedInstance().runUntilIdle();
    EXPECT_EQ(noDocument, nullptr);
    EXPECT_EQ(noIdentifier, nullptr);
    EXPECT_FALSE(answered);
}

TEST_F(ReplayStoreTest, UnwritableTemporaryFileReportsTheFailureAndUploadsNothing) {
    // The upload files' folder is taken by a plain file, so the document cannot be written.
    std::filesystem::remove_all(local.uploadFolder());
    // A plain file at the uploads path makes writing the temporary document fail.
    ASSERT_TRUE(kit::writeFileAtomically(local.uploadFolder(), std::string_view("x")).ok());
    auto error = upload(game->exportDictionary(), game->exportIdentifier());
    std::filesystem::remove(local.uploadFolder());
    ASSERT_TRUE(error.has_value());
    // The failure is reported as a LocalFile cloud error and no object is written.
    EXPECT_TRUE(kit::isCloudError(*error, kit::CloudErrorCode::LocalFile));
    EXPECT_FALSE(std::filesystem::exists(local.objectPath(game->exportIdentifier())));
}

TEST_F(ReplayStoreTest, DownloadTellsNoDocumentFromFailureFromDocument) {
    const std::string id = "20231114221312345";
    auto missing = download(id);
    // A well-formed identifier with no stored object is a failure carrying NotFound, not a missing
    // document.
    ASSERT_TRUE(missing.isFailure()) << "a missing object reports the store's error";
    EXPECT_TRUE(kit::isCloudError(missing.error(), kit::CloudErrorCode::NotFound));

    // Invalid JSON, a JSON array, a JSON string and empty text all download as noDocument rather
    // than as a failure.
    for (std::string garbage : {"{not json", "[1,2,3]", "\"text\"", ""}) {
        ASSERT_TRUE(kit::writeFileAtomically(local.objectPath(id), garbage).ok());
        auto answer = download(id);
        EXPECT_TRUE(answer.isNoDocument()) << garbage;
        EXPECT_FALSE(answer.hasDocument()) << garbage;
    }
    // An empty identifier answers noDocument, while a malformed non-empty identifier such as abc
    // answers a failure.
    EXPECT_TRUE(download("").isNoDocument());
}

} // namespace
} // namespace velmora::test
