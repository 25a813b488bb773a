/*
 * Serves player photos. A player uploads a file, which is decoded into squares on a decoding
 * thread and stored under a new version; a player can also delete their photo. Any player's photo
 * can be fetched at either size. Downloads carry the version as an ETag, so a client that already
 * holds that version gets a 304 without the image.
 */
#include "server/routes/PhotoRoutes.h"

#include "kit/gamekit/MatchServiceError.h"
#include "server/http/PeerConnection.h"

#include <httplib.h>

namespace velmora::matchd {

namespace {

using Code = kit::MatchServiceErrorCode;

// How long an upload waits for a decoding thread before it is told to come back.
constexpr auto kDecodingPatience = std::chrono::seconds(20);

// An ETag is a quoted version.
std::string entityTag(const std::string& version) { return "\"" + version + "\""; }

// Compares each comma-separated entry, with spaces and any weak W/ prefix removed, against the
// quoted tag; for example, with the header ` W/"a", "b"` and the tag "b" in quotes, the second
// entry matches. An empty header matches nothing, and "*" matches everything.
bool matchesTag(const std::string& ifNoneMatch, const std::string& tag) {
    if (ifNoneMatch == "*") return true;
    std::size_t start = 0;
    while (start < ifNoneMatch.size()) {
        auto comma = ifNoneMatch.find(',', start);
        if (comma == std::string::npos) comma = ifNoneMatch.size();
        auto item = ifNoneMatch.substr(start, comma - start);
        item.erase(0, item.find_first_not_of(' '));
        item.erase(item.find_last_not_of(' ') + 1);
        if (item.starts_with("W/")) item.erase(0, 2);
        if (item == tag) return true;
        start = comma + 1;
    }
    return false;
}

} // namespace

PhotoRoutes::PhotoRoutes(matchservice::PlayerPhotos& photos)
    : photos_(photos) {}

kit::Expected<Reply> PhotoRoutes::upload(const std::string& playerID, const httplib::Request& request) {
    const std::vector<std::uint8_t> file(request.body.begin(), request.body.end());
    kit::Expected<matchservice::PhotoSquares> squares = matchservice::PhotoSquares{};
    // squares is set only when run calls the work; if run returns false, the busy answer goes out
    // before squares is read.
    const bool decoded = decoding_.run(playerID, [&] { squares = photos_.squaresOf(file); },
                                       [&request] { return !PeerConnection::hasHungUp(request); }, kDecodingPatience);
    if (!decoded) return kit::matchServiceError(Code::NotAvailable, "The server is busy; try again shortly");
    if (!squares) return squares.error();
    // The stored version is what clients later compare against as the ETag.
    auto version = photos_.storeSquares(playerID, *squares);
    if (!version) return version.error();
    return HttpAnswers::json({{"photoVersion", *version}});
}

void PhotoRoutes::download(const httplib::Request& request, httplib::Response& response) {
    std::optional<kit::PhotoSize> size;
    // With no size given, the normal photo is sent, and any value other than small or normal is a
    // bad request.
    const auto asked = request.has_param("size") ? request.get_param_value("size") : std::string("normal");
    if (asked == "small") size = kit::PhotoSize::Small;
    if (asked == "normal") size = kit::PhotoSize::Normal;
    if (!size) return HttpAnswers::sendError(response, HttpAnswers::badRequest("A photo is small or normal"));
    auto photo = photos_.photo(request.matches[1], *size);
    if (!photo) return HttpAnswers::sendError(response, photo.error());
    // The outer check catches a lookup failure, while an empty inner value means the player has no
    // photo.
    if (!*photo)
        return HttpAnswers::sendError(response, kit::matchServiceError(Code::NotFound, "The player has no photo"));
    const auto tag = entityTag((*photo)->version);
    // Only signed-in players see photos: no shared cache keeps one.
    response.set_header("Cache-Control", "private, no-cache");
    response.set_header("ETag", tag);
    // The 304 still carries the ETag and Cache-Control headers set above, and it has no body.
    if (matchesTag(request.get_header_value("If-None-Match"), tag)) {
        response.status = 304;
        return;
    }
    const auto& png = (*photo)->png;
    response.set_content(std::string(png.begin(), png.end()), "image/png");
}

void PhotoRoutes::install(RouteTable& routes) {
    routes.put("/v1/photo", [this](const std::string& playerID, const httplib::Request& request) {
        return upload(playerID, request);
    });
    routes.del("/v1/photo", [this](const std::string& playerID, const httplib::Request&) -> kit::Expected<Reply> {
        if (auto removed = photos_.removePhoto(playerID); !removed) return removed.error();
        return HttpAnswers::noContent();
    });
    routes.getWithResponse("/v1/players/([^/]+)/photo",
                           [this](const std::string&, const httplib::Request& request, httplib::Response& response) {
                               download(request, response);
                           });
}

} // namespace velmora::matchd
