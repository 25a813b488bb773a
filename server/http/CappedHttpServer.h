// The HTTP server as velmora-matchd serves it: a cap on the connections each client address holds at
// once (a connection past it is answered 503 at once and closed), and workers only for requests that
// are all there: between requests a connection waits in the request gate, which gives it up to a
// worker once its request has arrived, or closes it at its deadline. The library has no hook at
// accept, so both sit where each accepted connection is served; requests go through the library's
// own request processing.
#pragma once

#include "server/limits/AnswerBudget.h"
#include "server/limits/ConnectionCap.h"
#include "server/http/RequestGate.h"

#include <httplib.h>
#include <mutex>

namespace velmora::matchd {

class CappedHttpServer : public httplib::Server {
public:
    // `answerBytes`: the answer bodies the workers hold at once (see AnswerBudget).
    CappedHttpServer(std::size_t connectionsPerAddress, std::size_t workers, RequestGateLimits gateLimits,
                     std::size_t answerBytes);
    ~CappedHttpServer() override;

    // A listening queue long enough for many players connecting at once (the library's own is five).
    void lengthenListenQueue();
    // Serves until stop(); once it returns, no request is being handled any more.
    bool serve();
    // Stops listening and closes the connections that wait for a request. (Hides the library's.)
    void stop();
    // A route that reads a large answer from storage takes its share before reading it; any other
    // large answer takes its share once built, before it is written.
    AnswerBudget& answerBudget() { return answers_; }

private:
    bool process_and_close_socket(socket_t sock) override;
    // One request, on a worker; the connection goes back to the gate for the next one.
    void serve(std::unique_ptr<RequestGate::Connection> connection);
    static void refuse(socket_t sock);
    // Before an answer is written: a large body that holds no share takes one, or becomes a 503.
    void holdAnswer(httplib::Response& response);
    void stopWorkers();

    ConnectionCap cap_;
    AnswerBudget answers_;
    httplib::ThreadPool workers_;
    std::once_flag workersStopped_;
    RequestGate gate_;
};

} // namespace velmora::matchd
