/*
 * Checks the length fields of a request header in a fixed order and returns the first reason to
 * refuse it, or an empty string.
 */
#include "server/http/RequestFraming.h"

#include <boost/beast/core/string.hpp>
#include <boost/beast/http/rfc7230.hpp>

#include <iterator>

namespace qf::server {

namespace http = boost::beast::http;

std::string RequestFraming::Refusal(const http::fields& header) {
    auto lengths = header.equal_range(http::field::content_length);
    auto codings = header.equal_range(http::field::transfer_encoding);
    auto lengthCount = std::distance(lengths.first, lengths.second);
    auto codingCount = std::distance(codings.first, codings.second);
    if (lengthCount > 1) return "the request has more than one Content-Length";
    // A single field can still carry a list, such as "5, 5", which has a comma.
    if (lengthCount == 1 && lengths.first->value().find(',') != boost::beast::string_view::npos) {
        return "Content-Length must be one number";
    }
    if (codingCount > 0 && lengthCount > 0) return "the request has both Transfer-Encoding and Content-Length";
    if (codingCount > 1) return "the request has more than one Transfer-Encoding";
    if (codingCount == 1) {
        http::token_list list{codings.first->value()};
        boost::beast::string_view last;
        // The loop keeps the last coding: "gzip, chunked" passes, while "chunked, gzip" is
        // refused. A list without a valid coding leaves last empty and is refused too.
        for (auto coding : list) last = coding;
        if (!boost::beast::iequals(last, "chunked")) return "a Transfer-Encoding must end in chunked";
    }
    return {};
}

}  // namespace qf::server
