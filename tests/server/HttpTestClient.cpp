/*
 * Every request here goes over one keep-alive loopback connection, and every outcome becomes a
 * status with a body. Send and SignIn both build on SendRaw, which adds the bearer header once
 * token is set; SignIn sets it.
 */
#include "server/HttpTestClient.h"

#include <httplib.h>

namespace qf::server::test {

HttpTestClient::HttpTestClient(int port) : http_(std::make_unique<httplib::Client>("127.0.0.1", port)) {
    http_->set_keep_alive(true);
    http_->set_tcp_nodelay(true);
    http_->set_read_timeout(30, 0);
}

// Defined here, where httplib::Client is complete: the header only declares that type, and
// unique_ptr needs its definition to delete it.
HttpTestClient::~HttpTestClient() = default;

int HttpTestClient::SendRaw(const std::string& method, const std::string& path, const std::string& json, std::string* body) {
    httplib::Headers headers;
    if (!token.empty()) headers.emplace("authorization", "Bearer " + token);
    // GET drops json, and any method other than GET or PUT goes out as a POST.
    httplib::Result result = method == "GET"   ? http_->Get(path.c_str(), headers)
                             : method == "PUT" ? http_->Put(path.c_str(), headers, json, "application/json")
                                               : http_->Post(path.c_str(), headers, json, "application/json");
    if (!result) {
        if (body) *body = "connection failed: " + httplib::to_string(result.error());
        return 0;
    }
    if (body) *body = result->body;
    return result->status;
}

std::pair<int, nlohmann::json> HttpTestClient::Send(const std::string& method, const std::string& path,
                                                    const nlohmann::json& body) {
    std::string answer;
    int status = SendRaw(method, path, body.is_null() ? "" : body.dump(), &answer);
    // Parsing without exceptions lets plain text, such as the connection failure message, come
    // back as a JSON string.
    auto parsed = nlohmann::json::parse(answer, nullptr, false);
    return {status, parsed.is_discarded() ? nlohmann::json(answer) : parsed};
}

std::string HttpTestClient::SignIn() {
    std::string body;
    if (SendRaw("POST", "/v1/auth/anonymous", "{}", &body) != 200) {
        lastError = body;
        return {};
    }
    auto session = nlohmann::json::parse(body, nullptr, false);
    token = session.value("idToken", "");
    return session.value("uid", "");
}

}  // namespace qf::server::test
