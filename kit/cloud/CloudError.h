// The errors of object storage: one domain, a code per way a transfer can end badly.
#pragma once

#include "kit/foundation/Expected.h"

#include <string>

namespace kit {

inline constexpr const char* kCloudErrorDomain = "kit.cloud";

enum class CloudErrorCode : int {
    Cancelled = 1,     // the request was cancelled; its caller no longer wants an answer
    NotFound = 2,      // no object under that bucket and key
    AlreadyExists = 3, // a create-only upload met an object already there
    AccessDenied = 4,  // refused credentials or signature
    InvalidName = 5,   // a bucket or key that cannot name an object
    LocalFile = 6,     // the local file could not be read or written
    Network = 7,       // no answer from the endpoint
    Server = 8,        // any other refusal of the endpoint
};

inline Error cloudError(CloudErrorCode code, std::string message) {
    return Error{kCloudErrorDomain, static_cast<int>(code), std::move(message)};
}

inline bool isCloudError(const Error& error, CloudErrorCode code) {
    return error.domain == kCloudErrorDomain && error.code == static_cast<int>(code);
}

} // namespace kit
