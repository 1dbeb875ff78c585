/*
 * Turns a press on an information button into one "ClickInfo" event.
 */
#include "shell/TrackInforScreenEvent.h"

#include "shell/Tracking.h"

void TrackInforScreenEvent::TrackInfoPathEvent(const std::string& screenName) {
    Tracking::Instance().InteractionEvent("ClickInfo", screenName);
}
