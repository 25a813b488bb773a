#pragma once

#include "kit/foundation/Expected.h"
#include "kit/foundation/Value.h"

#include <utility>
#include <variant>

namespace velmora {

/// What a replay download gave: the document, no document (nothing stored that reads as one, or
/// the download was cancelled), or an error of the store.
class ReplayDownload {
public:
    struct NoDocument {};

    static ReplayDownload document(kit::Dictionary document) { return ReplayDownload(std::move(document)); }
    static ReplayDownload noDocument() { return ReplayDownload(NoDocument{}); }
    static ReplayDownload failure(kit::Error error) { return ReplayDownload(std::move(error)); }

    bool hasDocument() const { return std::holds_alternative<kit::Dictionary>(answer_); }
    bool isNoDocument() const { return std::holds_alternative<NoDocument>(answer_); }
    bool isFailure() const { return std::holds_alternative<kit::Error>(answer_); }
    /// Only when hasDocument().
    const kit::Dictionary& documentValue() const { return std::get<kit::Dictionary>(answer_); }
    /// Only when isFailure().
    const kit::Error& error() const { return std::get<kit::Error>(answer_); }

private:
    template <class T>
    explicit ReplayDownload(T answer)
        : answer_(std::move(answer)) {}

    std::variant<kit::Dictionary, NoDocument, kit::Error> answer_;
};

} // namespace velmora
