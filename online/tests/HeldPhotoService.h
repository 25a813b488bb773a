// A match service that only loads photos, and keeps every request until the test answers it.
#pragma once

#include "kit/gamekit/MatchService.h"
#include "kit/graphics/Context.h"
#include "kit/graphics/Image.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace velmora::test {

class HeldPhotoService : public kit::MatchService {
public:
    struct Request {
        std::string playerID;
        kit::PhotoSize size;
        DataCompletion completion;
    };
    void loadPhoto(const std::string& playerID, kit::PhotoSize size, DataCompletion completion) override {
        requests.push_back({playerID, size, std::move(completion)});
    }
    std::size_t countOf(kit::PhotoSize size) const {
        return std::count_if(requests.begin(), requests.end(), [size](const Request& r) { return r.size == size; });
    }
    /// Answers the oldest request still open of that size.
    void answer(kit::PhotoSize size, std::vector<std::uint8_t> bytes, std::optional<kit::Error> error = {}) {
        for (auto& request : requests)
            if (request.size == size && request.completion) {
                auto completion = std::move(request.completion);
                request.completion = nullptr;
                return completion(std::move(bytes), error);
            }
        FAIL() << "no open request";
    }
    std::vector<Request> requests;
};

/// A square photo of `side` pixels, as the service sends it.
inline std::vector<std::uint8_t> photoBytes(int side) {
    auto image = kit::Image::render({double(side), double(side)}, 1, [](kit::Context& context) {
        context.setFillColor(kit::Color::rgba(0.1, 0.55, 0.5));
        context.fillRect({0, 0, 1000, 1000});
    });
    return image->pngData();
}

} // namespace velmora::test
