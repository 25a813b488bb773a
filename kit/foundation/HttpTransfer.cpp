/*
 * Runs one blocking HTTP request through libcurl's easy interface and returns an HttpResponse or
 * an Error carrying an HttpTransferFailure code. perform makes a fresh handle for each call and
 * registers three callbacks that share one Transfer record. The body callback writes to the
 * caller's file or collects the body in memory up to a cap, the header callback looks for
 * Retry-After, and the progress callback polls the cancel flag. After the transfer, overflow,
 * cancellation and other curl errors are checked in that order.
 */
#include "kit/foundation/HttpTransfer.h"

#include <cctype>
#include <cstdlib>
#include <curl/curl.h>
#include <mutex>

namespace kit {

namespace {

// Lives on perform's stack, and every callback receives its address as the user pointer.
struct Transfer {
    const std::atomic<bool>* cancelled = nullptr;
    std::FILE* sink = nullptr;
    HttpResponse response;
    bool tooLarge = false;
};

// Returning fewer bytes than were given makes curl abort with a write error; a short fwrite has
// the same effect.
size_t receiveBody(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const size_t bytes = size * count;
    if (transfer->sink) return std::fwrite(data, 1, bytes, transfer->sink);
    // The cap applies only to bodies kept in memory; a download file has no limit here.
    if (transfer->response.body.size() + bytes > HttpTransfer::kMaximumResponseBytes) {
        transfer->tooLarge = true;
        return 0;
    }
    transfer->response.body.append(data, bytes);
    return bytes;
}

// Runs once per header line, the status line included. "Retry-After: 120" lowercases to a matching
// prefix, and strtod skips the space to give 120.
size_t receiveHeader(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const size_t bytes = size * count;
    std::string line(data, bytes);
    constexpr std::string_view kRetryAfter = "retry-after:";
    // A line that is only "retry-after:" is skipped.
    if (line.size() > kRetryAfter.size()) {
        std::string name = line.substr(0, kRetryAfter.size());
        for (char& c : name)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (name == kRetryAfter) {
            char* end = nullptr;
            const double seconds = std::strtod(line.c_str() + kRetryAfter.size(), &end);
            // The date form of Retry-After parses nothing, and a negative number is ignored, so
            // retryAfter stays unset in both cases.
            if (end != line.c_str() + kRetryAfter.size() && seconds >= 0)
                transfer->response.retryAfter = seconds;
        }
    }
    return bytes;
}

int progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* transfer = static_cast<Transfer*>(user);
    // A nonzero return makes curl stop with CURLE_ABORTED_BY_CALLBACK; a null flag never cancels.
    return transfer->cancelled && transfer->cancelled->load() ? 1 : 0;
}

void initialiseCurlOnce() {
    static std::once_flag flag;
    // curl_global_init must run once before any handle is made, whichever thread arrives first.
    std::call_once(flag, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

Error failure(HttpTransferFailure code, std::string reason) {
    return Error{kHttpTransferErrorDomain, static_cast<int>(code), std::move(reason)};
}

void setMethodAndBody(CURL* curl, const HttpRequest& request) {
    // GET and HEAD send no body, whatever the request holds.
    if (request.method == "GET") {
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
        return;
    }
    if (request.method == "HEAD") {
        curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
        return;
    }
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    // The file is streamed by curl's default read function for its declared size.
    if (request.uploadFile) {
        curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(curl, CURLOPT_READDATA, request.uploadFile);
        curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(request.uploadBytes));
    } else if (!request.body.empty() || request.method == "POST") {
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.data());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    }
}

} // namespace

Expected<HttpResponse> HttpTransfer::perform(const HttpRequest& request, const std::atomic<bool>* cancelled) {
    initialiseCurlOnce();
    CURL* curl = curl_easy_init();
    if (!curl) return failure(HttpTransferFailure::NoSession, "no HTTP session");
    Transfer transfer;
    transfer.cancelled = cancelled;
    transfer.sink = request.downloadFile;
    curl_slist* headers = nullptr;
    for (const auto& [name, value] : request.headers)
        headers = curl_slist_append(headers, (name + ": " + value).c_str());
    // An empty Expect header stops curl from waiting for a 100-continue before it sends the body.
    headers = curl_slist_append(headers, "Expect:");

    curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    // Only http and https are allowed.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // Without signals, so timeouts work on worker threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 10L);
    // 2.5 seconds becomes 2500 ms; a value of 0 means curl never times out.
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(request.timeoutSeconds * 1000));
    setMethodAndBody(curl, request);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, receiveBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, receiveHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
    // Progress reporting must be enabled for the cancel callback to run.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, progress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);

    const CURLcode code = curl_easy_perform(curl);
    // The status is read even after a failure and is 0 when no response arrived.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &transfer.response.status);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);

    // Checked first because curl reports a size overflow as an ordinary write error.
    if (transfer.tooLarge) return failure(HttpTransferFailure::TooLarge, "the answer is too large");
    if (code == CURLE_ABORTED_BY_CALLBACK) return failure(HttpTransferFailure::Cancelled, "cancelled");
    if (code != CURLE_OK) return failure(HttpTransferFailure::NoAnswer, curl_easy_strerror(code));
    // A completed transfer succeeds whatever its status code; callers read the status themselves.
    return std::move(transfer.response);
}

} // namespace kit
