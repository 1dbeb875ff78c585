#pragma once

#include <functional>
#include <string>

#include "platform/backend/BackendSubscription.h"
#include "platform/backend/ShortLinks.h"
#include "platform/engine/Singleton.h"
#include "platform/engine/Task.h"

class Backend;
class PreferenceStore;
class SystemServices;

// What becomes of a short link once it is made: the share sheet, or the clipboard.
enum class LinkType { Share = 0, Copy = 1 };

// The referral links: builds short links to the game's web page that carry the player's uid,
// shares or copies them, shares badge brags, and takes the links that opened the game. A new
// installation opened through a friend's link gets the welcome boost once and credits the friend.
// Made once and kept across scenes, so that a link taken on the splash still counts in the game.
class DynamiclinkController : public Singleton<DynamiclinkController> {
public:
    // Stored 0 (the default) while this installation may still earn the welcome boost, 1 once used.
    static constexpr const char* kRewardAvailableKey = "isRewardAvailable";
    // The friend to credit, kept until the credit was sent: the new player signs in only after
    // the link arrived, and may quit before that.
    static constexpr const char* kPendingReferrerKey = "pendingReferrer";
    static constexpr const char* kShareSubject = "Quillfern";
    static constexpr const char* kPreviewTitle = "Quillfern";
    static constexpr const char* kPreviewDescription = "Play Quillfern And Plant Real Trees";
    static constexpr const char* kSharePicture = "/images/share.jpg";
    static constexpr const char* kBadgePictures = "/images/tree-badge/";
    static constexpr const char* kCopiedWarning = "Copied";
    // The share target a device without a share sheet reports: the text went to the clipboard.
    static constexpr const char* kClipboardTarget = "clipboard";
    static constexpr const char* kShareContentType = "ShareTreeScreen";
    // The welcome boost: a x10 for half a boost unit.
    static constexpr float kWelcomeBoostHours = 0.5f;
    static constexpr int kWelcomeBoostEffective = 10;
    // What each friend who joined through the player's link is worth, in trees.
    static constexpr float kReferralTreeReward = 0.15f;

    // Wired by the builder of the online services; a null backend plays as a device offline.
    Backend* backend = nullptr;
    SystemServices* system = nullptr;
    PreferenceStore* store = nullptr;
    // The game's web host, where the share and badge pictures are; empty: the host of the game's page.
    std::string webHost;

    // This run took a referral link that earned the welcome boost, not granted yet.
    bool getReward = false;
    // False while a short-link request is pending: one request at a time.
    bool allowToCreateDynamicLink = true;

    // Grants a boost of that multiplier for a number of boost units; wired by the game scene.
    std::function<void(float hours, int effectiveness)> addBoost;
    // Adds a tree reward through the tree counter; wired by the game scene.
    std::function<void(float trees)> updateTree;

    // Its tasks end first: a link request gives its slot back as it ends.
    ~DynamiclinkController() override;
    void Awake() override;
    void Start() override;

    bool isRewardAvailable() const;
    void SetRewardAvailable(bool available);

    // Starts listening for links that opened the game; runs once the backend is usable.
    void InitializeDynamicLink();
    // Builds a short link to the game's page with the player's uid and hands it on; does nothing
    // offline, signed out, or while another link is being made.
    Task CreateDynamicLink(LinkType linkType);
    // Starts CreateDynamicLink as a task of this controller, which outlives the screen that asked.
    void StartDynamicLink(LinkType linkType);
    void HandleDynamicLink(LinkType linkType, const std::string& link);
    // Offers the link, with the share message under it when reward is true.
    Task ShareLink(std::string URL, bool reward);
    Task CopyLink(std::string link);
    // Shares a link whose preview shows the badge's picture; BadgeName is the picture's name.
    void BragBadge(const std::string& BadgeName);
    // A link that opened the game: a referral, honoured once per installation, and only by one
    // that had no account when this run began.
    void OnDynamicLink(const ReceivedLink& link);
    // Run when the game screen initialises: claims the credits friends earned this player and
    // grants a welcome boost this run earned.
    void ClaimReferralRewards();

    // The share message for a tree count: each "?" becomes "A" up to one tree, else the count
    // with two decimals (and "Tree" becomes "Trees"); markup and spaces before line breaks go.
    static std::string ShareMessage(std::string message, float treeCount);
    // The sharer's uid in a referral link: the whole text after its "?".
    static std::string ReferrerOf(const std::string& url);
    // Usable as one key of the database: not empty, none of / . # $ [ ] or control characters.
    static bool IsDatabaseKey(const std::string& text);

protected:
    void RequiredFields(Wiring& wiring) const override;

private:
    Task BragTask(std::string badgeName);
    Task CreditReferrer(std::string referrer);
    void GrantWelcomeBoost();
    bool SignedIn() const;
    bool HasConnection() const;
    bool CanCreditReferrer() const;
    std::string OwnUid() const;
    std::string WebHost() const;
    float TreeCount() const;

    bool kept = false;
    // The game screen has initialised this run: a welcome boost earned later is granted at once.
    bool gameScreenReady = false;
    bool listening = false;
    // This installation had an account when the run began: a returning player earns no referral.
    bool hadAccountAtStart = false;
    BackendSubscription linkSubscription;
};
