/*
 * Turns a backend name into a backend, leaving creation and its errors to the chosen kind.
 */
#include "platform/net/BackendFactory.h"

#include "platform/backend/OfflineTransport.h"
#include "platform/net/HttpBackend.h"

#ifdef QF_HAS_EMBEDDED_BACKEND
#include "platform/embedded/EmbeddedBackend.h"
#endif

std::unique_ptr<Backend> MakeBackend(const std::string& spec, const std::string& dataDir, std::string* error) {
    if (spec == "off") return MakeOffBackend();
    if (spec == "embedded") {
#ifdef QF_HAS_EMBEDDED_BACKEND
        return MakeEmbeddedBackend(dataDir, BackendOptions{}, error);
#else
        *error = "this build has no embedded backend";
        return nullptr;
#endif
    }
    if (spec.rfind("http://", 0) == 0 || spec.rfind("https://", 0) == 0) {
        return MakeHttpBackend(spec, dataDir, BackendOptions{}, error);
    }
    *error = "unknown backend \"" + spec + "\": use embedded, off or the http(s) address of a server";
    return nullptr;
}
