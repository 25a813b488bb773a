// The match store as the rules use it: a read takes a connection for as long as it runs and sees the
// last commit; a write runs its work in one transaction with a WriteScope, and once the transaction
// commits, the recipients of the events it added are signalled.
#pragma once

#include "matchservice/MatchStore.h"
#include "matchservice/WriteScope.h"

#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace velmora::matchservice {

class MatchDatabase {
public:
    using Read = std::function<kit::Expected<void>(MatchStore&)>;
    using Work = std::function<kit::Expected<void>(WriteScope&)>;
    // Told of each recipient of a committed transaction's events.
    using Signal = std::function<void(const std::string& recipientID)>;

    explicit MatchDatabase(Signal signal = {})
        : signal_(std::move(signal)) {}
    virtual ~MatchDatabase() = default;
    MatchDatabase(const MatchDatabase&) = delete;
    MatchDatabase& operator=(const MatchDatabase&) = delete;

    // Runs `read` on a connection lent for it.
    virtual kit::Expected<void> read(const Read& read) = 0;

    // Runs `work` in one transaction and signals its events once it committed. On a conflict the
    // database may run `work` again, with a fresh scope: it sets its results afresh.
    kit::Expected<void> write(const Work& work) {
        std::vector<std::string> recipients;
        auto done = runInTransaction([&](WriteScope& scope) -> kit::Expected<void> {
            auto result = work(scope);
            recipients = scope.recipients();
            return result;
        });
        if (done && signal_)
            for (const auto& recipient : recipients)
                signal_(recipient);
        return done;
    }

    // Takes the recipient's waiting events: a read finds whether there are any, and only then does a
    // write take them.
    virtual kit::Expected<std::vector<MatchEvent>> takeEvents(const std::string& recipientID) {
        auto waiting = reading([&](MatchStore& store) { return store.hasEvents(recipientID); });
        if (!waiting) return waiting.error();
        std::vector<MatchEvent> events;
        if (!*waiting) return events;
        auto taken = write([&](WriteScope& scope) -> kit::Expected<void> {
            auto found = scope.takeEvents(recipientID);
            if (!found) return found.error();
            events = std::move(*found);
            return {};
        });
        if (!taken) return taken.error();
        return events;
    }

    // One read that answers a value: `read(store)` gives an Expected<T>.
    template <class ReadOne> auto reading(ReadOne&& readOne) -> std::invoke_result_t<ReadOne&, MatchStore&> {
        std::optional<std::invoke_result_t<ReadOne&, MatchStore&>> answer;
        auto done = read([&](MatchStore& store) -> kit::Expected<void> {
            answer.emplace(readOne(store));
            return {};
        });
        if (!done) return done.error();
        return std::move(*answer);
    }

protected:
    // Runs `work` in one transaction with a scope on that transaction's connection.
    virtual kit::Expected<void> runInTransaction(const Work& work) = 0;

private:
    Signal signal_;
};

} // namespace velmora::matchservice
