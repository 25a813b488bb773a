// The service when the setting names a server the program will not talk to: sign-in answers why.
#pragma once

#include "kit/gamekit/MatchService.h"

namespace kit {

class RefusedMatchService : public MatchService {
public:
    explicit RefusedMatchService(Error reason)
        : reason_(std::move(reason)) {}

    void authenticate(AuthenticateHandler handler) override;
    const Error& reason() const { return reason_; }

private:
    Error reason_;
};

} // namespace kit
