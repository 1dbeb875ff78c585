/*
 * Runs two flows around the player's uid. Going out, a short link is requested from the backend
 * with the uid after a "?", awaited in a task, and then handed to the share sheet or the
 * clipboard; allowToCreateDynamicLink keeps the copy, share and brag requests from overlapping.
 * Coming in, a received link is checked against the account state taken in Start and a stored used
 * flag, and then leads to a credit for the referrer and a boost for this player. The credit waits
 * for sign-in, network and database, while the boost waits for ClaimReferralRewards, so the two
 * finish independently.
 */
#include "online/DynamiclinkController.h"

#include <cmath>
#include <cstdio>
#include <utility>

#include "online/AuthController.h"
#include "online/BackendDependency.h"
#include "online/DatabaseController.h"
#include "platform/backend/Backend.h"
#include "platform/engine/Log.h"
#include "platform/engine/TaskWaits.h"
#include "platform/store/PreferenceStore.h"
#include "platform/system/SystemServices.h"
#include "shell/Notification.h"
#include "shell/RemoteConfig.h"
#include "shell/Tracking.h"

namespace {

constexpr const char* kTreeCountKey = "TreeCount";

// The search resumes behind the inserted text, because a replacement may contain what it replaces:
// with "Tree" to "Trees", searching again from the same spot would never end. The from text must
// not be empty, since an empty string is found at every position.
void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

// Only letters, digits, "-" and "_" go into the address of a badge's picture.
bool IsPictureName(const std::string& name) {
    if (name.empty()) {
        return false;
    }
    for (char c : name) {
        bool letterOrDigit = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        if (!letterOrDigit && c != '-' && c != '_') {
            return false;
        }
    }
    return true;
}

// Gives the short-link slot back when the request that took it ends, however it ends.
struct LinkSlot {
    // Refers to the controller's own flag, so the controller must outlive the slot. As a local of
    // a coroutine the slot lives in its frame and is released on an early co_return as well as
    // when the frame is destroyed while waiting.
    bool& allow;
    explicit LinkSlot(bool& allow) : allow(allow) { allow = false; }
    ~LinkSlot() { allow = true; }
    LinkSlot(const LinkSlot&) = delete;
    LinkSlot& operator=(const LinkSlot&) = delete;
};

}  // namespace

// Stopping the tasks here, and not in a base destructor, matters because LinkSlot writes to a
// member of this class, and the members are gone by the time a base destructor runs.
DynamiclinkController::~DynamiclinkController() { StopAllTasks(); }

void DynamiclinkController::Awake() { kept = KeepFirstInstance(); }

void DynamiclinkController::Start() {
    if (!kept) {
        return;
    }
    // Taken before this run's sign-in can have ended: a new installation signs in as the game
    // starts, often before the link that opened it has been handed over.
    hadAccountAtStart = SignedIn() || (backend != nullptr && backend->Auth().CurrentUser().has_value()) ||
                        (store != nullptr && store->HasKey(DatabaseController::kLastUidKey));
    BackendDependency& dependency = BackendDependency::Instance();
    // Subscribing before asking IsReady covers both orders of events. If both paths call
    // InitializeDynamicLink, its listening flag lets only the first one subscribe.
    dependency.OnDependencySuccess.Subscribe(*this, [this] { InitializeDynamicLink(); });
    if (dependency.IsReady()) {
        InitializeDynamicLink();
    }
    // Resumes a credit that an earlier run stored but did not finish.
    if (store != nullptr && store->HasKey(kPendingReferrerKey)) {
        StartTask(CreditReferrer(store->GetString(kPendingReferrerKey)));
    }
}

void DynamiclinkController::RequiredFields(Wiring& wiring) const {
    // A duplicate instance needs no wiring, as its Start returns at once.
    if (DynamiclinkController* first = TryInstance(); first != nullptr && first != this) {
        return;
    }
    wiring.Need("system", system).Need("store", store);
}

bool DynamiclinkController::isRewardAvailable() const {
    // The stored value is inverted: 0 or a missing key means available, so a new installation
    // starts out eligible. Without a store the answer is true.
    return store == nullptr || store->GetInt(kRewardAvailableKey, 0) == 0;
}

void DynamiclinkController::SetRewardAvailable(bool available) {
    if (store != nullptr && !store->SetInt(kRewardAvailableKey, available ? 0 : 1)) {
        Log::Get().error("The use of the referral welcome could not be stored");
    }
}

void DynamiclinkController::InitializeDynamicLink() {
    // The flag is set only once a backend exists, so a call made without one leaves a later call
    // free to subscribe.
    if (backend == nullptr || listening) {
        return;
    }
    listening = true;
    linkSubscription = backend->Links().OnLinkReceived([this](const ReceivedLink& link) { OnDynamicLink(link); });
}

bool DynamiclinkController::SignedIn() const {
    AuthController* auth = AuthController::TryInstance();
    return auth != nullptr && auth->User.has_value() && !auth->User->uid.empty();
}

std::string DynamiclinkController::OwnUid() const { return SignedIn() ? AuthController::TryInstance()->User->uid : ""; }

bool DynamiclinkController::HasConnection() const { return backend != nullptr && backend->Network().HasConnection(); }

std::string DynamiclinkController::WebHost() const {
    if (!webHost.empty() || backend == nullptr) {
        return webHost;
    }
    std::string page = backend->Links().GamePageUrl();
    std::size_t scheme = page.find("://");
    // Skips the three characters of "://" so that the slash found is the one that ends the host,
    // not one of the scheme's. A page without a path is returned whole.
    std::size_t path = page.find('/', scheme == std::string::npos ? 0 : scheme + 3);
    return path == std::string::npos ? page : page.substr(0, path);
}

float DynamiclinkController::TreeCount() const { return store != nullptr ? store->GetFloat(kTreeCountKey, 0.0f) : 0.0f; }

Task DynamiclinkController::CreateDynamicLink(LinkType linkType) {
    // These checks come before the slot is taken: a refused call must not release the slot of the
    // request still running. HasConnection also guarantees that backend is not null below.
    if (!allowToCreateDynamicLink || !HasConnection() || !SignedIn()) {
        co_return;
    }
    LinkSlot slot(allowToCreateDynamicLink);
    ShortLinkRequest request{backend->Links().GamePageUrl() + "?" + OwnUid(), kPreviewTitle, kPreviewDescription,
                             WebHost() + kSharePicture};
    auto shortLink = backend->Links().BuildShortLink(request);
    co_await WaitForAnswer(shortLink);
    if (!shortLink->ok()) {
        Log::Get().error("The short link could not be made: {0}", shortLink->error());
        co_return;
    }
    Log::Get().info("Made the short link {0}", shortLink->value());
    HandleDynamicLink(linkType, shortLink->value());
}

void DynamiclinkController::StartDynamicLink(LinkType linkType) { StartTask(CreateDynamicLink(linkType)); }

void DynamiclinkController::HandleDynamicLink(LinkType linkType, const std::string& link) {
    if (linkType == LinkType::Share) {
        StartTask(ShareLink(link, true));
    } else {
        StartTask(CopyLink(link));
    }
    allowToCreateDynamicLink = true;
}

std::string DynamiclinkController::ShareMessage(std::string message, float treeCount) {
    if (message.find('?') != std::string::npos) {
        char count[32];
        std::snprintf(count, sizeof count, "%.2f", static_cast<double>(treeCount));
        // With 2.5 trees, "? Tree" becomes "2.50 Trees"; with 1 or fewer it becomes "A Tree". A
        // message without a "?" keeps its wording.
        ReplaceAll(message, "?", treeCount <= 1.0f ? "A" : count);
        if (treeCount > 1.0f) {
            ReplaceAll(message, "Tree", "Trees");
        }
    }
    // The share sheet takes plain text: the bold marks of the rich text go, the words stay.
    ReplaceAll(message, "<b>", "");
    ReplaceAll(message, "</b>", "");
    ReplaceAll(message, " \n", "\n");
    return message;
}

// URL is taken by value because the task suspends at once and the caller's string may be gone when
// it resumes.
Task DynamiclinkController::ShareLink(std::string URL, bool reward) {
    co_await NextFrame();
    float trees = TreeCount();
    std::string message = reward ? ShareMessage(RemoteConfigValues(store).sharePopupMessage(), trees) : "";
    if (system == nullptr) {
        Log::Get().warn("Nothing to share the link with");
        co_return;
    }
    // The tracked id is the whole number of trees: 2.75 gives "2".
    std::string itemId = std::to_string(static_cast<long long>(std::trunc(trees)));
    // The callback captures copies and not the controller, so it can run after this task has
    // ended.
    system->Share(kShareSubject, URL + "\n" + message, [reward, itemId](const std::string& target) {
        // Without a share sheet the text waits on the clipboard: the player must know where it went.
        Notification* notification = Notification::TryInstance();
        if (target == kClipboardTarget && notification != nullptr) {
            notification->Warning(kCopiedWarning);
        }
        if (!reward || target.empty()) {
            return;
        }
        if (Tracking* tracking = Tracking::TryInstance()) {
            tracking->ShareGameEvent(kShareContentType, itemId, target);
        }
    });
}

Task DynamiclinkController::CopyLink(std::string link) {
    co_await NextFrame();
    if (system != nullptr) {
        system->SetClipboardText(link);
    }
    if (Notification* notification = Notification::TryInstance()) {
        notification->Warning(kCopiedWarning);
    }
}

void DynamiclinkController::BragBadge(const std::string& BadgeName) {
    if (!HasConnection() || !allowToCreateDynamicLink || !SignedIn()) {
        return;
    }
    if (!IsPictureName(BadgeName)) {
        Log::Get().error("No brag for the badge \"{0}\": a picture name is letters, digits, - and _", BadgeName);
        return;
    }
    StartTask(BragTask(BadgeName));
}

Task DynamiclinkController::BragTask(std::string badgeName) {
    LinkSlot slot(allowToCreateDynamicLink);
    ShortLinkRequest request{backend->Links().GamePageUrl() + "?" + OwnUid(), badgeName, kPreviewDescription,
                             WebHost() + kBadgePictures + badgeName + ".jpg"};
    auto shortLink = backend->Links().BuildShortLink(request);
    co_await WaitForAnswer(shortLink);
    if (!shortLink->ok()) {
        Log::Get().error("The brag link for {0} could not be made: {1}", badgeName, shortLink->error());
        co_return;
    }
    // With reward false the link goes out without the share message, and no share event is
    // tracked.
    StartTask(ShareLink(shortLink->value(), false));
}

std::string DynamiclinkController::ReferrerOf(const std::string& url) {
    std::size_t mark = url.find('?');
    return mark == std::string::npos ? "" : url.substr(mark + 1);
}

bool DynamiclinkController::IsDatabaseKey(const std::string& text) {
    if (text.empty() || text.size() > 128) {
        return false;
    }
    for (char c : text) {
        // The cast keeps bytes from 0x80 up, as in UTF-8 text, from counting as control characters
        // where char is signed.
        if (c == '/' || c == '.' || c == '#' || c == '$' || c == '[' || c == ']' || static_cast<unsigned char>(c) < 0x20 ||
            c == 0x7f) {
            return false;
        }
    }
    return true;
}

void DynamiclinkController::OnDynamicLink(const ReceivedLink& link) {
    if (hadAccountAtStart || !isRewardAvailable()) {
        Log::Get().info("A link opened the game; it earns nothing here: {0}",
                        hadAccountAtStart ? "this installation had signed in before" : "its referral is used");
        return;
    }
    // Marked as used before anything else, so that a second link is turned away by the check
    // above.
    SetRewardAvailable(false);
    std::string referrer = ReferrerOf(link.url);
    if (IsDatabaseKey(referrer)) {
        Log::Get().info("A referral link of {0} opened the game", referrer);
        if (store != nullptr) {
            store->SetString(kPendingReferrerKey, referrer);
        }
        StartTask(CreditReferrer(referrer));
    } else {
        Log::Get().warn("A referral link names nobody to credit: {0}", link.url);
    }
    // Set in both branches: the boost does not depend on whether the link names someone to credit.
    getReward = true;
    if (gameScreenReady) {
        GrantWelcomeBoost();
    }
}

bool DynamiclinkController::CanCreditReferrer() const {
    BackendDependency* dependency = BackendDependency::TryInstance();
    return SignedIn() && HasConnection() && dependency != nullptr && dependency->IsReady();
}

Task DynamiclinkController::CreditReferrer(std::string referrer) {
    auto ready = WaitUntil([this] { return CanCreditReferrer(); });
    co_await ready;
    // Compared only after the wait, since OwnUid is empty until the player has signed in.
    if (referrer == OwnUid()) {
        Log::Get().warn("A referral link of this very player credits nobody");
    } else {
        co_await DatabaseController::Instance().EarnReward(referrer);
    }
    if (store != nullptr) {
        // Removed only after the credit call has ended, so quitting earlier leaves the key for the
        // next Start. A link of the player's own is cleared too, or it would be tried again on
        // each run.
        store->DeleteKey(kPendingReferrerKey);
    }
}

void DynamiclinkController::ClaimReferralRewards() {
    gameScreenReady = true;
    // The callback runs once per referral, so three friends add 3 x 0.15 = 0.45 trees.
    StartTask(DatabaseController::Instance().CheckForBoostReward([this] {
        if (updateTree) {
            updateTree(kReferralTreeReward);
        }
    }));
    GrantWelcomeBoost();
}

void DynamiclinkController::GrantWelcomeBoost() {
    // While addBoost is not wired, getReward stays set and a later call can still grant the boost.
    // Clearing it before the grant keeps the boost from being given twice.
    if (!getReward || !addBoost) {
        return;
    }
    getReward = false;
    addBoost(kWelcomeBoostHours, kWelcomeBoostEffective);
    Log::Get().info("The referral welcome boost was granted");
}
