#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>

namespace httplib {
class Client;
}

namespace qf::server::test {

// One player's keep-alive HTTP connection to a server on loopback, with its ID token.
class HttpTestClient {
public:
    explicit HttpTestClient(int port);
    ~HttpTestClient();

    // Sends one request (GET, PUT or POST); answers the HTTP status (0 when the connection failed)
    // and fills *body.
    int SendRaw(const std::string& method, const std::string& path, const std::string& json,
                std::string* body = nullptr);
    // As SendRaw with a JSON body (none when null), answering the parsed answer too (as text when the
    // answer is no JSON).
    std::pair<int, nlohmann::json> Send(const std::string& method, const std::string& path,
                                        const nlohmann::json& body = nullptr);
    // Signs in anonymously; answers the uid, empty on failure.
    std::string SignIn();

    std::string token;
    // What went wrong with the last failed sign-in.
    std::string lastError;

private:
    std::unique_ptr<httplib::Client> http_;
};

}  // namespace qf::server::test
