#pragma once

#include <boost/beast/http/fields.hpp>
#include <string>

namespace qf::server {

// Refuses request headers whose body length two readers could understand differently, the ground of
// request smuggling through a proxy: the parser settles some of these, this settles the rest.
class RequestFraming {
public:
    // Why the header's framing is ambiguous (two Content-Length fields, a list as Content-Length,
    // Transfer-Encoding with Content-Length, a transfer coding that does not end in chunked); empty when it is not.
    static std::string Refusal(const boost::beast::http::fields& header);
};

}  // namespace qf::server
