/*
 * Runs HTTP requests without blocking, on whatever thread calls Poll. Start builds a Transfer that
 * owns what libcurl needs until the end and puts it in transfers under its easy handle; a request
 * that cannot start goes to refused instead. Poll advances the transfers, during which OnBody and
 * OnHeader fill the response, then runs the completions of finished and refused requests alike, so
 * failures reach the caller through response.error. Destroying the client drops pending
 * completions without running them.
 */
#include "platform/net/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cmath>

namespace {

// libcurl wants one global initialisation before any handle; the game never ends it.
void InitialiseCurlOnce() {
    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    (void)initialised;
}

bool IsHttpAddress(const std::string& url) {
    return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
}

std::string Trim(std::string text) {
    auto notSpace = [](unsigned char c) { return !std::isspace(c); };
    text.erase(text.begin(), std::find_if(text.begin(), text.end(), notSpace));
    text.erase(std::find_if(text.rbegin(), text.rend(), notSpace).base(), text.end());
    return text;
}

}  // namespace

struct HttpClient::Transfer {
    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    std::string requestBody;
    WireResponse response;
    bool tooLarge = false;
    BackendTransport::Completion done;
    char errorText[CURL_ERROR_SIZE] = {};

    ~Transfer() {
        // The easy handle goes first because it still refers to the header list and to the buffers
        // in this object.
        if (easy) curl_easy_cleanup(easy);
        if (headerList) curl_slist_free_all(headerList);
    }

    static size_t OnBody(char* data, size_t size, size_t count, void* self) {
        auto* transfer = static_cast<Transfer*>(self);
        size_t bytes = size * count;
        // libcurl hands over the body in pieces, so the limit is checked against the running
        // total; a body of exactly kMaxAnswerBytes still passes.
        if (transfer->response.body.size() + bytes > kMaxAnswerBytes) {
            transfer->tooLarge = true;
            return 0;  // makes libcurl end the transfer with an error
        }
        transfer->response.body.append(data, bytes);
        return bytes;
    }

    static size_t OnHeader(char* data, size_t size, size_t count, void* self) {
        auto* transfer = static_cast<Transfer*>(self);
        size_t bytes = size * count;
        std::string line(data, bytes);
        if (line.rfind("HTTP/", 0) == 0) {
            transfer->response.headers.clear();  // a new answer begins (after a 100 Continue)
            return bytes;
        }
        // "Content-Type: text/html" is stored as "content-type" with "text/html". Only the first
        // colon splits, so a value may contain more; a repeated name keeps its last value, and the
        // blank line after the headers has no colon and is skipped.
        size_t colon = line.find(':');
        if (colon == std::string::npos) return bytes;
        std::string name = line.substr(0, colon);
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
        transfer->response.headers[name] = Trim(line.substr(colon + 1));
        return bytes;
    }
};

HttpClient::HttpClient() {
    InitialiseCurlOnce();
    multi = curl_multi_init();
}

HttpClient::~HttpClient() {
    // Handles leave multi before clear() destroys them, and multi is freed last, the order libcurl
    // asks for.
    for (auto& [easy, transfer] : transfers) curl_multi_remove_handle(multi, easy);
    transfers.clear();
    if (multi) curl_multi_cleanup(multi);
}

void HttpClient::Refuse(BackendTransport::Completion done, std::string error) {
    WireResponse response;
    response.error = std::move(error);
    refused.emplace_back(std::move(done), std::move(response));
}

void HttpClient::Start(WireRequest request, BackendTransport::Completion done) {
    if (!IsHttpAddress(request.target)) {
        Refuse(std::move(done), "only http:// and https:// addresses are supported");
        return;
    }
    auto transfer = std::make_unique<Transfer>();
    transfer->easy = curl_easy_init();
    if (!multi || !transfer->easy) {
        Refuse(std::move(done), "the HTTP client could not be created");
        return;
    }
    CURL* easy = transfer->easy;
    transfer->done = std::move(done);
    // libcurl does not copy the data given to CURLOPT_POSTFIELDS, so the body moves into the
    // transfer, which outlives the request.
    transfer->requestBody = std::move(request.body);

    curl_easy_setopt(easy, CURLOPT_URL, request.target.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->errorText);
    // 2.5 seconds become 2500 ms; zero or less means 15 seconds. A tiny value such as 0.0004
    // rounds to 0, which libcurl would take as no limit on the transfer, so the calls below raise
    // it to 1.
    long timeoutMs = request.timeoutSeconds > 0 ? std::lround(request.timeoutSeconds * 1000) : 15000;
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, std::max(1L, timeoutMs));
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, std::max(1L, timeoutMs));
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Transfer::OnHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, transfer.get());

    if (request.method == "POST") {
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
    } else if (request.method != "GET") {
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    }
    // Setting the body switches libcurl to POST, and CURLOPT_CUSTOMREQUEST then only replaces the
    // verb, as for PUT. A DELETE without a body stays out of this branch, so it is not sent as a
    // request with an empty body.
    if (request.method != "GET" && (request.method != "DELETE" || !transfer->requestBody.empty())) {
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, transfer->requestBody.data());
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(transfer->requestBody.size()));
    }
    // Without this libcurl waits for a "100 Continue" before larger bodies.
    transfer->headerList = curl_slist_append(transfer->headerList, "Expect:");
    for (const auto& [name, value] : request.headers) {
        transfer->headerList = curl_slist_append(transfer->headerList, (name + ": " + value).c_str());
    }
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer->headerList);

    if (curl_multi_add_handle(multi, easy) != CURLM_OK) {
        Refuse(std::move(transfer->done), "the request could not be started");
        return;
    }
    transfers.emplace(easy, std::move(transfer));
}

void HttpClient::Poll() {
    // Completions are collected in a local list and run after the loop, because they may call
    // Start, which changes transfers and refused.
    std::vector<std::pair<BackendTransport::Completion, WireResponse>> finished;
    finished.swap(refused);

    if (!transfers.empty()) {
        int running = 0;
        curl_multi_perform(multi, &running);
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
            if (message->msg != CURLMSG_DONE) continue;
            // Copied now, because libcurl's message is no longer valid once its handle is removed
            // from multi.
            CURL* easy = message->easy_handle;
            CURLcode result = message->data.result;
            auto found = transfers.find(easy);
            if (found == transfers.end()) continue;
            Transfer& transfer = *found->second;
            WireResponse response = std::move(transfer.response);
            // CURLE_OK means an answer arrived, whatever its status: a 404 or 500 is not an error
            // here. Otherwise status is 0, and a partial body and headers are dropped so that they
            // cannot pass for an answer.
            if (result == CURLE_OK) {
                long status = 0;
                curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
                response.status = static_cast<int>(status);
            } else {
                response.status = 0;
                response.body.clear();
                response.headers.clear();
                if (transfer.tooLarge) response.error = "the answer is larger than 16 MiB";
                else if (transfer.errorText[0] != '\0') response.error = transfer.errorText;
                else response.error = curl_easy_strerror(result);
            }
            finished.emplace_back(std::move(transfer.done), std::move(response));
            curl_multi_remove_handle(multi, easy);
            transfers.erase(found);
        }
    }
    // Completions may start new requests; they go out on the next Poll.
    for (auto& [done, response] : finished) done(response);
}
