#include "kit/cloud/CloudError.h"
#include "kit/cloud/LocalFolderStore.h"
#include "kit/cloud/S3ObjectStore.h"
#include "kit/cloud/tests/CloudTestSupport.h"
#include "kit/cloud/tests/S3TestServer.h"
#include "kit/foundation/Paths.h"

#include <gtest/gtest.h>

namespace kit {
namespace {

using testing::awaitTask;
using testing::writeBody;

std::string readBack(const Expected<std::filesystem::path>& downloaded) {
    if (!downloaded) return "<" + downloaded.error().message + ">";
    return readTextFile(*downloaded).valueOr("<unreadable>");
}

// The same behaviour is asked of both stores.
class ObjectStoreContract : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        RunLoop::sharedInstance().useVirtualClock();
        folder_ = Paths::temp() / ("cloud-" + GetParam());
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        if (GetParam() == "local") {
            store_ = std::make_shared<LocalFolderStore>(folder_ / "root", folder_ / "downloads");
        } else {
            ASSERT_NE(server().port(), 0) << "the S3 test server did not start; run scripts/setup";
            store_ = std::make_shared<S3ObjectStore>(signedSettings(testing::S3TestServer::kAccessKeyId));
        }
    }

    // One server for the whole run (starting one takes a second); each test writes below its own
    // folder of the bucket.
    static testing::S3TestServer& server() {
        static testing::S3TestServer shared(VELMORA_NODE_TOOLS_DIR, Paths::temp() / "cloud-s3-server");
        return shared;
    }

    static std::string k(const std::string& key) {
        auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string folder = std::string(test->name());
        for (char& c : folder) {
            if (c == '/') c = '-';
        }
        return folder + "/" + key;
    }

    S3Settings signedSettings(const std::string& accessKeyId) const {
        S3Settings settings;
        settings.endpoint = server().endpoint();
        settings.credentials = {accessKeyId, testing::S3TestServer::kSecretAccessKey};
        settings.downloads = folder_ / "downloads";
        return settings;
    }

    Expected<std::monostate> put(const std::string& key, const std::string& text,
                                 WritePolicy policy = WritePolicy::Replace) {
        auto body = writeBody(folder_, "body.json", text);
        return awaitTask(store_->upload(std::make_shared<UploadRequest>("velmoragame", key, body, policy)));
    }

    std::filesystem::path folder_;
    std::shared_ptr<ObjectStore> store_;
};

TEST_P(ObjectStoreContract, UploadThenDownloadGivesTheSameBytes) {
    ASSERT_TRUE(put(k("replays/20260101120012345.json"), R"({"version":"1.0"})").ok());
    EXPECT_EQ(readBack(awaitTask(store_->download("velmoragame", k("replays/20260101120012345.json")))),
              R"({"version":"1.0"})");
}

TEST_P(ObjectStoreContract, MissingObjectIsNotFound) {
    auto downloaded = awaitTask(store_->download("velmoragame", k("replays/none.json")));
    ASSERT_FALSE(downloaded.ok());
    EXPECT_TRUE(isCloudError(downloaded.error(), CloudErrorCode::NotFound)) << downloaded.error().message;
}

TEST_P(ObjectStoreContract, CreateOnlyUploadRefusesToOverwrite) {
    ASSERT_TRUE(put(k("replays/a.json"), "first", WritePolicy::CreateOnly).ok());
    auto second = put(k("replays/a.json"), "second", WritePolicy::CreateOnly);
    ASSERT_FALSE(second.ok());
    EXPECT_TRUE(isCloudError(second.error(), CloudErrorCode::AlreadyExists)) << second.error().message;
    EXPECT_EQ(readBack(awaitTask(store_->download("velmoragame", k("replays/a.json")))), "first");

    ASSERT_TRUE(put(k("replays/a.json"), "replaced").ok());
    EXPECT_EQ(readBack(awaitTask(store_->download("velmoragame", k("replays/a.json")))), "replaced");
}

TEST_P(ObjectStoreContract, CancelledUploadAnswersCancelledAndTheNextOneLands) {
    auto body = writeBody(folder_, "first.json", "first");
    auto first = std::make_shared<UploadRequest>("velmoragame", k("replays/c.json"), body);
    auto firstTask = store_->upload(first);
    first->cancel();
    auto secondBody = writeBody(folder_, "second.json", "second");
    auto secondTask =
        store_->upload(std::make_shared<UploadRequest>("velmoragame", k("replays/c.json"), secondBody));

    auto firstResult = awaitTask(firstTask);
    ASSERT_FALSE(firstResult.ok());
    EXPECT_TRUE(isCloudError(firstResult.error(), CloudErrorCode::Cancelled));
    EXPECT_TRUE(awaitTask(secondTask).ok());
    EXPECT_EQ(readBack(awaitTask(store_->download("velmoragame", k("replays/c.json")))), "second");
}

TEST_P(ObjectStoreContract, NamesThatCouldLeaveTheBucketAreRefusedBeforeAnyTransfer) {
    for (std::string key :
         {"../escape.json", "replays/../../x", "/abs.json", "replays//x.json", "a b.json", ""}) {
        auto result = put(key, "x");
        ASSERT_FALSE(result.ok()) << key;
        EXPECT_TRUE(isCloudError(result.error(), CloudErrorCode::InvalidName)) << key;
        auto downloaded = awaitTask(store_->download("velmoragame", key));
        EXPECT_TRUE(isCloudError(downloaded.error(), CloudErrorCode::InvalidName)) << key;
    }
    EXPECT_FALSE(std::filesystem::exists(folder_ / "escape.json"));
}

TEST_P(ObjectStoreContract, UnreadableBodyIsALocalFileError) {
    auto request =
        std::make_shared<UploadRequest>("velmoragame", k("replays/x.json"), folder_ / "missing.json");
    auto result = awaitTask(store_->upload(request));
    ASSERT_FALSE(result.ok());
    EXPECT_TRUE(isCloudError(result.error(), CloudErrorCode::LocalFile));
}

INSTANTIATE_TEST_SUITE_P(Stores, ObjectStoreContract, ::testing::Values("local", "s3"),
                         [](const auto& info) { return info.param; });

class S3ObjectStoreTests : public ObjectStoreContract {};

// The test server checks the key id of a signed request; the signature itself is checked against
// the published example above.
TEST_P(S3ObjectStoreTests, UnknownCredentialsAreRefusedAndStoreNothing) {
    S3ObjectStore wrong(signedSettings("NOT-AN-ACCOUNT"));
    auto body = writeBody(folder_, "body.json", "x");
    auto result =
        awaitTask(wrong.upload(std::make_shared<UploadRequest>("velmoragame", k("replays/w.json"), body)));
    ASSERT_FALSE(result.ok());
    EXPECT_TRUE(isCloudError(result.error(), CloudErrorCode::AccessDenied)) << result.error().message;
    EXPECT_TRUE(isCloudError(awaitTask(store_->download("velmoragame", k("replays/w.json"))).error(),
                             CloudErrorCode::NotFound));
    auto downloaded = awaitTask(wrong.download("velmoragame", k("replays/w.json")));
    EXPECT_TRUE(isCloudError(downloaded.error(), CloudErrorCode::AccessDenied));
}

TEST_P(S3ObjectStoreTests, KeysWithReservedCharactersAreSignedAsSent) {
    ASSERT_TRUE(put(k("replays/it's(1)!.json"), "odd").ok());
    EXPECT_EQ(readBack(awaitTask(store_->download("velmoragame", k("replays/it's(1)!.json")))), "odd");
}

TEST_P(S3ObjectStoreTests, UnreachableEndpointIsANetworkError) {
    S3Settings settings;
    settings.endpoint = "http://127.0.0.1:1";
    S3ObjectStore nowhere(settings);
    EXPECT_TRUE(isCloudError(awaitTask(nowhere.download("velmoragame", k("replays/x.json"))).error(),
                             CloudErrorCode::Network));
}

INSTANTIATE_TEST_SUITE_P(Server, S3ObjectStoreTests, ::testing::Values("s3"),
                         [](const auto& info) { return info.param; });

TEST(ObjectStoreNames, BucketsAndKeys) {
    EXPECT_TRUE(ObjectStore::isValidBucket("velmoragame"));
    EXPECT_FALSE(ObjectStore::isValidBucket("Velmora"));
    EXPECT_FALSE(ObjectStore::isValidBucket("a..b"));
    EXPECT_FALSE(ObjectStore::isValidBucket("../x"));
    EXPECT_TRUE(ObjectStore::isValidKey("replays/20260101120012345.json"));
    EXPECT_FALSE(ObjectStore::isValidKey("replays/./x"));
    EXPECT_FALSE(ObjectStore::isValidKey("replays/x\n"));
}

} // namespace
} // namespace kit

#include "kit/cloud/ObjectStoreFactory.h"
#include "kit/foundation/Log.h"

namespace kit {
namespace {

TEST(ObjectStoreFactory, EndpointSettingChoosesTheStoreAndNeverLogsTheCredentials) {
    std::vector<std::string> lines;
    Log::setCaptureHook([&](LogLevel, const std::string& message) { lines.push_back(message); });
    auto local = ObjectStoreFactory::make(DeploymentSettings::fromJson(R"({"storageEndpoint":""})"));
    EXPECT_NE(dynamic_cast<LocalFolderStore*>(local.get()), nullptr);
    auto s3 = ObjectStoreFactory::make(DeploymentSettings::fromJson(
        R"({"storageEndpoint":"https://objects.example","storageAccessKeyId":"AKIDSECRETID",
            "storageSecretAccessKey":"very-secret-value"})"));
    Log::setCaptureHook(nullptr);
    EXPECT_NE(dynamic_cast<S3ObjectStore*>(s3.get()), nullptr);
    ASSERT_FALSE(lines.empty());
    for (const auto& line : lines) {
        EXPECT_EQ(line.find("very-secret-value"), std::string::npos) << line;
        EXPECT_EQ(line.find("AKIDSECRETID"), std::string::npos) << line;
    }
    EXPECT_TRUE(DeploymentSettings::isSecret("storageSecretAccessKey"));
    EXPECT_TRUE(DeploymentSettings::isSecret("storageAccessKeyId"));
}

} // namespace
} // namespace kit
