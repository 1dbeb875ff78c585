/*
 * Builds the records of a new game from the tuning numbers and one time stamp, so its three stamps
 * start equal; the rest keeps the struct defaults.
 */
#include "economy/Database.h"

#include "economy/Configuration.h"

Restaurant::Restaurant(const Configuration& configuration, const std::string& now) : dateTime(now) {
    barrier.nextBarrierFloor = configuration.kitchen.barrierStep;
}

Database::Database(const Configuration& configuration, const std::string& now)
    : cash(configuration.general.startCash), diamond(configuration.general.startDiamond) {
    restaurant.emplace_back(configuration, now);
    freeCashData.lastTimeWatchAd = now;
    freeCashData.lastTimeGetFree = now;
}
