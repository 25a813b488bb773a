// The database of one connection (the embedded service, tests): reads and writes take turns on it.
#pragma once

#include "matchservice/MatchDatabase.h"

namespace velmora::matchservice {

class SingleConnectionDatabase : public MatchDatabase {
public:
    explicit SingleConnectionDatabase(MatchStore& store, Signal signal = {})
        : MatchDatabase(std::move(signal))
        , store_(store) {}

    kit::Expected<void> read(const Read& read) override { return read(store_); }

protected:
    kit::Expected<void> runInTransaction(const Work& work) override {
        return store_.transaction([&]() -> kit::Expected<void> {
            WriteScope scope(store_, this);
            return work(scope);
        });
    }

private:
    MatchStore& store_;
};

} // namespace velmora::matchservice
