/*
 * Decides from stored failure counts whether a password attempt may go ahead. Attempt first tests
 * the name's and the address's counters, then charges both as if the password were wrong;
 * Succeeded takes that charge back. The two keys share one table and are kept apart by their
 * prefixes. A charge lasts only if its transaction commits, so work given to
 * ServiceContext::Transact that counts an attempt and then answers 400 or more loses it.
 */
#include "server/core/SignInGuard.h"

#include <algorithm>
#include <cctype>

#include "server/core/Reply.h"

namespace qf::server {
namespace {

std::string Folded(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

}  // namespace

SignInGuard::SignInGuard(const ServiceSettings& settings, const std::string& name, const std::string& address)
    : settings_(settings),
      name_{"n:" + Folded(name), settings.nameFailuresBeforeLock, "this account name"},
      address_{"a:" + address, settings.addressFailuresBeforeLock, "this address"} {}

std::optional<Response> SignInGuard::Attempt(SqlTransaction& tx, int64_t now) const {
    // Attempts on one name are counted one after the other, so that parallel guesses cannot all pass.
    tx.LockRecord("signin/" + name_.key);
    auto rows = tx.Query("SELECT caller, failures, last_failure, locked_until FROM signin_failures WHERE caller IN (?, ?)",
                         {name_.key, address_.key});
    // Both counters are tested before either is charged, so a refusal for the address leaves the
    // name's count alone too.
    for (const Counter* counter : {&name_, &address_}) {
        auto row = std::find_if(rows.begin(), rows.end(), [&](const SqlRow& r) { return r.Text(0) == counter->key; });
        if (row == rows.end()) continue;
        int64_t lockedUntil = row->Int(3);
        if (lockedUntil > now) {
            return Reply::RateLimited(lockedUntil - now,
                                      std::string("too many failed sign-ins from ") + counter->what + "; it is locked for " +
                                          std::to_string(lockedUntil - now) + " seconds",
                                      {{"lockedUntil", lockedUntil}});
        }
        int64_t last = row->Int(2);
        // Uses the same cut-off as the CASE in the upsert below, so a count ignored here restarts
        // at 1 there.
        int64_t failures = last < now - kMemorySeconds ? 0 : row->Int(1);
        int64_t half = std::max<int64_t>(1, counter->failuresBeforeLock / 2);
        if (failures < half) continue;
        // With a limit of 10, half is 5: 5 failures demand 2 seconds since the last one, 6 demand
        // 4, and 9 demand 32. With a limit of 100 the cap of 64 is reached at 55. The inner bound
        // of 20 keeps the shift in range for large counts.
        int64_t delay = std::min<int64_t>(kLongestDelaySeconds, int64_t(1) << std::min<int64_t>(failures - half + 1, 20));
        if (now < last + delay) {
            return Reply::RateLimited(last + delay - now, std::string("too many failed sign-ins from ") + counter->what +
                                                              "; wait before trying again");
        }
    }
    for (const Counter* counter : {&name_, &address_}) {
        auto counted = tx.Query(
            "INSERT INTO signin_failures (caller, failures, last_failure, locked_until) VALUES (?, 1, ?, 0) "
            "ON CONFLICT (caller) DO UPDATE SET failures = CASE WHEN signin_failures.last_failure < ? THEN 1 "
            "ELSE signin_failures.failures + 1 END, last_failure = excluded.last_failure RETURNING failures",
            {counter->key, now, now - kMemorySeconds});
        // The attempt that reaches the limit sets the lock but still goes ahead; the refusals
        // start with the next one. Zeroing the count gives a fresh start once the lock ends.
        if (!counted.empty() && counted[0].Int(0) >= counter->failuresBeforeLock) {
            tx.Execute("UPDATE signin_failures SET failures = 0, locked_until = ? WHERE caller = ?",
                       {now + settings_.signInLockSeconds, counter->key});
        }
    }
    return std::nullopt;
}

void SignInGuard::Succeeded(SqlTransaction& tx) const {
    tx.Execute("DELETE FROM signin_failures WHERE caller = ?", {name_.key});
    // Takes back just this attempt's charge, so one good password does not wipe the address's
    // other failures. The guard stops a count zeroed by a lock from going negative.
    tx.Execute("UPDATE signin_failures SET failures = failures - 1 WHERE caller = ? AND failures > 0", {address_.key});
}

}  // namespace qf::server
