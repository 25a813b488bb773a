// The object store the deployment settings ask for.
#pragma once

#include "kit/cloud/ObjectStore.h"
#include "kit/foundation/DeploymentSettings.h"

#include <memory>

namespace kit::ObjectStoreFactory {

/// "storageEndpoint" empty: a local folder, <data>/cloud. Otherwise the S3-compatible endpoint with
/// "storageRegion", "storagePathStyle" ("false" for bucket host names) and the credentials
/// "storageAccessKeyId" and "storageSecretAccessKey" (both empty: anonymous). Each may come from
/// its VELMORA_* environment variable. Logs which store it chose, never a credential.
std::shared_ptr<ObjectStore> make(const DeploymentSettings& settings);

} // namespace kit::ObjectStoreFactory
