/*
 * Records opened addresses and shares, and answers with what the test has set.
 */
#include "platform/fake/RecordingSystemServices.h"

bool RecordingSystemServices::OpenUrl(const std::string& url) {
    if (!canOpenUrls) {
        return false;
    }
    openedUrls.push_back(url);
    return true;
}

void RecordingSystemServices::Share(const std::string& subject, const std::string& text,
                                    std::function<void(const std::string& target)> done) {
    shared.push_back({subject, text});
    // The callback may be empty; otherwise it runs before Share returns.
    if (done) {
        done(shareTarget);
    }
}
