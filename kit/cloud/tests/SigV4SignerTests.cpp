#include "kit/cloud/SigV4Signer.h"

#include <gtest/gtest.h>

namespace kit {
namespace {

// The published example of a signed GET of an object (IAM's example credentials).
TEST(SigV4Signer, MatchesThePublishedExampleOfAGetObject) {
    SigV4Signer signer({"AKIAIOSFODNN7EXAMPLE", "wJalrXUtnFEMI/K7MDENG/bPxRfiCYEXAMPLEKEY"}, "us-east-1");
    std::time_t when = 1369353600; // 2013-05-24T00:00:00Z
    auto headers = signer.sign("GET", "examplebucket.s3.amazonaws.com", "/test.txt",
                               "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855", when,
                               {{"range", "bytes=0-9"}});
    EXPECT_EQ(headers["Authorization"],
              "AWS4-HMAC-SHA256 Credential=AKIAIOSFODNN7EXAMPLE/20130524/us-east-1/s3/aws4_request, "
              "SignedHeaders=host;range;x-amz-content-sha256;x-amz-date, "
              "Signature=f0e8bdb87c964420e857bd35b5d6ed310bd44f0170aba48dd91039c6036bdb41");
    EXPECT_EQ(headers["x-amz-date"], "20130524T000000Z");
}

TEST(SigV4Signer, UriEncodingKeepsOnlyUnreservedCharacters) {
    EXPECT_EQ(SigV4Signer::uriEncode("replays/it's (1)!.json", true), "replays/it%27s%20%281%29%21.json");
    EXPECT_EQ(SigV4Signer::uriEncode("a/b", false), "a%2Fb");
}

} // namespace
} // namespace kit
