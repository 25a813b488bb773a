/*
 * Chooses the object store from the deployment settings. Without a storage endpoint it is a local
 * folder under the data path; otherwise it is an S3 store built from the endpoint, region,
 * addressing style and credentials.
 */
#include "kit/cloud/ObjectStoreFactory.h"

#include "kit/cloud/LocalFolderStore.h"
#include "kit/cloud/S3ObjectStore.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/Paths.h"

namespace kit::ObjectStoreFactory {

std::shared_ptr<ObjectStore> make(const DeploymentSettings& settings) {
    std::string endpoint = settings.string("storageEndpoint");
    if (endpoint.empty()) {
        auto root = Paths::data() / "cloud";
        logInfo("Object storage: local folder " + root.string());
        return std::make_shared<LocalFolderStore>(root);
    }
    S3Settings s3;
    s3.endpoint = endpoint;
    s3.region = settings.string("storageRegion", "us-east-1");
    // Only the exact string "false" selects bucket host names; any other value, or none, keeps
    // path-style addresses.
    s3.pathStyle = settings.string("storagePathStyle", "true") != "false";
    s3.credentials.accessKeyId = settings.string("storageAccessKeyId");
    s3.credentials.secretAccessKey = settings.string("storageSecretAccessKey");
    // The log names the endpoint, the region and whether requests are signed, but never the keys.
    logInfo("Object storage: " + endpoint + " (" + s3.region + ", " +
            (s3.credentials.isAnonymous() ? "anonymous" : "signed") + ")");
    return std::make_shared<S3ObjectStore>(std::move(s3));
}

} // namespace kit::ObjectStoreFactory
