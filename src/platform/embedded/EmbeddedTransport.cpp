/*
 * Carries requests to the in-process service by plain calls. Send only queues; Poll takes the
 * whole queue, moves each request into the server's form, and hands the answer to its completion
 * in the order of sending.
 */
#include "platform/embedded/EmbeddedTransport.h"

#include "server/core/Service.h"

EmbeddedTransport::EmbeddedTransport(std::shared_ptr<qf::server::Service> service) : service(std::move(service)) {}

EmbeddedTransport::~EmbeddedTransport() = default;

void EmbeddedTransport::Send(WireRequest request, Completion done) {
    queued.push_back({std::move(request), std::move(done)});
}

void EmbeddedTransport::Poll() {
    // Requests sent by the completions below wait for the next frame.
    std::vector<Queued> due;
    // Emptied before any completion runs: a completion may call Send, and growing the vector being
    // looped over would invalidate the loop.
    due.swap(queued);
    for (auto& entry : due) {
        qf::server::Request request;
        request.method = std::move(entry.request.method);
        request.target = std::move(entry.request.target);
        request.headers = std::move(entry.request.headers);
        request.body = std::move(entry.request.body);
        request.remoteAddress = "embedded";
        qf::server::Response answer = service->Handle(request);
        WireResponse response;
        response.status = answer.status;
        response.headers = std::move(answer.headers);
        response.body = std::move(answer.body);
        entry.done(response);
    }
}
