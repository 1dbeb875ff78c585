/*
 * Builds a protocol backend for one server address. MakeHttpBackend has HttpBaseUrl check and
 * normalise the address, and the default public address, the session file name and the transport
 * all come from that base, so spellings that differ only in trailing slashes share one sign-in.
 */
#include "platform/net/HttpBackend.h"

#include <curl/curl.h>

#include <filesystem>

#include "platform/backend/ProtocolBackend.h"
#include "platform/net/CurlTransport.h"

namespace {

// One URL part, or empty when it is absent.
std::string Part(CURLU* url, CURLUPart part) {
    char* text = nullptr;
    if (curl_url_get(url, part, &text, 0) != CURLUE_OK || !text) return "";
    // curl_url_get allocates the text, so it is copied first and then given back through
    // curl_free.
    std::string value = text;
    curl_free(text);
    return value;
}

// A file name for the sign-in with one server: the server's address reduced to safe characters.
std::string SessionFileName(const std::string& base) {
    std::string name = "backend-session-";
    for (char c : base.substr(base.find("://") + 3)) {
        bool safe = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
        name += safe ? c : '_';
    }
    return name + ".json";
}

}  // namespace

bool HttpBaseUrl(const std::string& url, std::string* base, std::string* host, std::string* error) {
    CURLU* parsed = curl_url();
    if (!parsed) {
        *error = "out of memory";
        return false;
    }
    // With flags 0 libcurl does not guess a missing scheme, so a bare "myserver" is refused rather
    // than read as http.
    bool ok = curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK;
    std::string scheme = ok ? Part(parsed, CURLUPART_SCHEME) : "";
    *host = ok ? Part(parsed, CURLUPART_HOST) : "";
    std::string port = ok ? Part(parsed, CURLUPART_PORT) : "";
    std::string path = ok ? Part(parsed, CURLUPART_PATH) : "";
    bool extras = ok && (!Part(parsed, CURLUPART_USER).empty() || !Part(parsed, CURLUPART_QUERY).empty() ||
                         !Part(parsed, CURLUPART_FRAGMENT).empty());
    curl_url_cleanup(parsed);

    if (!ok || (scheme != "http" && scheme != "https") || host->empty() || extras) {
        *error = "the backend address must be a plain http:// or https:// address such as http://127.0.0.1:8787";
        return false;
    }
    while (!path.empty() && path.back() == '/') path.pop_back();
    *base = scheme + "://" + *host + (port.empty() ? "" : ":" + port) + path;
    return true;
}

std::unique_ptr<Backend> MakeHttpBackend(const std::string& url, const std::string& dataDir, BackendOptions options,
                                         std::string* error) {
    std::string base;
    std::string host;
    if (!HttpBaseUrl(url, &base, &host, error)) return nullptr;
    if (options.publicBaseUrl.empty()) options.publicBaseUrl = base;
    // Values the caller set win. With neither a file nor a dataDir, sessionFile stays empty.
    if (options.sessionFile.empty() && !dataDir.empty()) {
        options.sessionFile = (std::filesystem::path(dataDir) / SessionFileName(base)).string();
    }
    // Only a server on this machine counts as reachable with nothing but loopback up.
    auto transport = std::make_unique<CurlTransport>(base, NetworkReachability::IsLoopbackHost(host));
    return std::make_unique<ProtocolBackend>(std::move(transport), std::move(options));
}
