/*
 * Fills the leaderboard popup and handles renaming of a signed-in player. ShowLeaderboard resets
 * the popup, draws the player's own line from the local store and starts the cloud requests, whose
 * answers return through callbacks into GeneratePlayer, OnGetPlayerIndex and the loader methods.
 * The counter opening links requests and answers: showing and closing the popup both raise it, and
 * an answer that carries an older number is dropped. Renaming runs from ClickOnEditUsername to
 * OnEndEdit, where the editing flag lets a single end of edit through.
 */
#include "online/LeaderboardController.h"

#include <cmath>
#include <string>

#include "online/AuthController.h"
#include "online/DatabaseController.h"
#include "online/DynamiclinkController.h"
#include "platform/backend/Backend.h"
#include "platform/engine/InputField.h"
#include "platform/engine/Log.h"
#include "platform/engine/Node.h"
#include "platform/engine/Text.h"
#include "platform/engine/TweenManager.h"
#include "platform/store/PreferenceStore.h"
#include "shell/Notification.h"

namespace {

constexpr const char* kTreeCountKey = "TreeCount";

// One tree is worth 100 coins, and the fraction is cut off rather than rounded: 2.359 trees give
// 235.
std::string Coins(float trees) { return std::to_string(static_cast<long long>(std::trunc(trees * 100.0f))); }

void Warn(const char* text) {
    if (Notification* notification = Notification::TryInstance()) {
        notification->Warning(text);
    }
}

// The characters of a UTF-8 text: lead bytes, not continuation bytes.
std::size_t CharacterCount(const std::string& text) {
    // A continuation byte has the top bits 10, so masking with C0 leaves 80. An accented letter
    // stored as C3 A9 therefore counts once: C3 gives C0 and is counted, A9 gives 80 and is not.
    std::size_t count = 0;
    for (unsigned char c : text) {
        count += (c & 0xC0) != 0x80 ? 1 : 0;
    }
    return count;
}

// Empty text is blank too, because the search finds nothing in it and returns npos. Only spaces
// and tabs are skipped.
bool IsBlank(const std::string& text) { return text.find_first_not_of(" \t") == std::string::npos; }

}  // namespace

void LeaderboardController::RequiredFields(Wiring& wiring) const {
    // backend is not listed here, since hasConnection takes a null one as having no connection.
    wiring.Need("playerInfo", static_cast<bool>(playerInfo))
        .Need("parentTranform", parentTranform)
        .Need("LeaderboardPopup", LeaderboardPopup)
        .Need("userName", userName)
        .Need("totalTreePlated", totalTreePlated)
        .Need("treeCoin", treeCoin)
        .Need("playerRank", playerRank)
        .Need("refreshButton", refreshButton)
        .Need("rankLoader", rankLoader)
        .Need("Top5Loader", Top5Loader)
        .Need("Crawn", Crawn)
        .Need("UsernamePannel", UsernamePannel)
        .Need("UsernameFieldParent", UsernameFieldParent)
        .Need("UsernameField", UsernameField)
        .Need("store", store);
}

std::string LeaderboardController::GenerateString(const std::string& text) {
    if (CharacterCount(text) <= kShownNameLength) {
        return text;
    }
    std::size_t characters = 0;
    std::size_t end = 0;
    // The loop walks bytes but stops only on a lead byte, so the cut never splits a multi-byte
    // character. The post-increment compares the number of characters before this one: at the
    // sixteenth lead byte it is 15, the loop breaks, and end is the length in bytes of the first
    // fifteen.
    for (; end < text.size(); ++end) {
        bool lead = (static_cast<unsigned char>(text[end]) & 0xC0) != 0x80;
        if (lead && characters++ == kShownNameLength) {
            break;
        }
    }
    return text.substr(0, end) + "...";
}

bool LeaderboardController::hasConnection() const { return backend != nullptr && backend->Network().HasConnection(); }

bool LeaderboardController::SignedIn() const {
    AuthController* auth = AuthController::TryInstance();
    return auth != nullptr && auth->User.has_value();
}

std::string LeaderboardController::DisplayName() const {
    // TryInstance can be dereferenced here because SignedIn has just found both the instance and
    // its User.
    return SignedIn() ? AuthController::TryInstance()->User->displayName : "";
}

void LeaderboardController::ShowLeaderboard() {
    Crawn->SetActive(false);
    if (!hasConnection()) {
        Warn(kNoInternet);
        return;
    }
    // Moved out at once, so that only the new rows are under the list from now on.
    for (Node* row : parentTranform->children()) {
        row->SetActive(false);
        row->SetParent(*node());
        row->Destroy();
    }
    leaderboardDatas.clear();
    refreshButton->SetActive(false);
    Top5Loader->SetActive(true);
    rankLoader->SetActive(true);
    playerRank->node()->SetActive(false);
    LeaderboardPopup->SetActive(true);
    // Raised before the requests start, and copied into their callbacks. If a refresh turns 3 into
    // 4, the answers still due for 3 fail IsCurrent, so the list does not get two sets of rows.
    int asked = ++opening;
    // The player's own line needs only local data, so it is filled without waiting for the cloud.
    ShowPlayerLine();

    DatabaseController& database = DatabaseController::Instance();
    if (SignedIn()) {
        StartTask(database.GetLeaderboardPlayerIndex([this, asked](int index) {
            if (IsCurrent(asked)) {
                OnGetPlayerIndex(index);
            }
        }));
    } else {
        // Nobody signed in means no rank request, and so no answer that would stop this loader.
        // The rank label stays hidden.
        rankLoader->SetActive(false);
    }
    // OnSuccess only stops the loader and GeneratePlayer only builds rows, so neither depends on
    // the other having run first.
    StartTask(database.GetLeaderboardData(
        [this, asked] {
            if (IsCurrent(asked)) {
                OnSuccess();
            }
        },
        [this, asked](const std::vector<DataChild>& children) {
            if (IsCurrent(asked)) {
                GeneratePlayer(children);
            }
        },
        [this, asked] {
            if (IsCurrent(asked)) {
                FailtoLoad();
            }
        }));
}

void LeaderboardController::ShowPlayerLine() {
    // A missing count reads as 0. The line shows whole trees while the coins keep the hundredths:
    // 2.5 trees read as 2 planted and 250 coins.
    float trees = store->GetFloat(kTreeCountKey, 0.0f);
    userName->text = SignedIn() ? GenerateString(DisplayName()) : kGuest;
    totalTreePlated->text = "You\u2019ve Planted " + std::to_string(static_cast<long long>(std::trunc(trees))) +
                            " <b>REAL</b> Trees";
    treeCoin->text = Coins(trees);
}

void LeaderboardController::ClickOnRefreshButton() { ShowLeaderboard(); }

void LeaderboardController::CloseLeaderboard() {
    // Makes the answers still on their way stale, so they cannot change a popup that is closed.
    ++opening;
    CloseNamePanel();
    LeaderboardPopup->SetActive(false);
}

void LeaderboardController::GeneratePlayer(const std::vector<DataChild>& children) {
    std::vector<LeaderboardData> ascending;
    for (const DataChild& child : children) {
        // A record that is no object, or has a field missing or of the wrong type, still yields a
        // row: the defaults stay, which gives a guest with 0 trees.
        LeaderboardData row;
        if (child.value.is_object()) {
            auto name = child.value.find("name");
            if (name != child.value.end() && name->is_string()) {
                row.UserName = name->get<std::string>();
            }
            auto trees = child.value.find("totaltrees");
            if (trees != child.value.end() && trees->is_number()) {
                row.TotalTree = trees->get<float>();
            }
        }
        if (row.UserName.empty()) {
            row.UserName = kGuest;
        }
        ascending.push_back(row);
    }
    // The cloud lists the fewest trees first, so totals of 3, 8 and 12 are turned round to 12, 8
    // and 3 before the places are numbered from 1.
    leaderboardDatas.assign(ascending.rbegin(), ascending.rend());
    int position = 1;
    for (const LeaderboardData& data : leaderboardDatas) {
        Node* row = playerInfo.Instantiate(*parentTranform);
        Node* name = row != nullptr ? row->FindPath("UserName") : nullptr;
        Node* coins = row != nullptr ? row->FindPath("TreeCoin/PlayerTreeCoin") : nullptr;
        // The tests run left to right, so GetComponent is not called on a null node. A template
        // without its labels would fail for every further row as well, so building stops at the
        // first.
        if (name == nullptr || coins == nullptr || name->GetComponent<Text>() == nullptr ||
            coins->GetComponent<Text>() == nullptr) {
            Log::Get().error("A leaderboard row lacks its UserName or TreeCoin/PlayerTreeCoin label");
            return;
        }
        // Cut as in the player line: a name of up to 64 characters would run off its row.
        name->GetComponent<Text>()->text = std::to_string(position++) + ". " + GenerateString(data.UserName);
        coins->GetComponent<Text>()->text = Coins(data.TotalTree);
        Log::Get().debug("Leaderboard row {0} | {1}", name->GetComponent<Text>()->text, coins->GetComponent<Text>()->text);
    }
    Crawn->SetActive(true);
}

void LeaderboardController::OnSuccess() { Top5Loader->SetActive(false); }

void LeaderboardController::FailtoLoad() {
    // Stops the rank loader too, although the rank is a separate request. The opening number is
    // unchanged, so a rank that arrives later is still shown.
    refreshButton->SetActive(true);
    rankLoader->SetActive(false);
    Top5Loader->SetActive(false);
}

void LeaderboardController::OnGetPlayerIndex(int index) {
    playerRank->node()->SetActive(true);
    rankLoader->SetActive(false);
    // The index is shown as it comes, with nothing added: 4 reads "Rank: 4".
    playerRank->text = "Rank: " + std::to_string(index);
}

void LeaderboardController::ClickOnEditUsername() {
    if (!SignedIn()) {
        Warn(kSignedOut);
        return;
    }
    editing = true;
    UsernamePannel->SetActive(true);
    // The field gets the full name, not the shortened one of the player line. Otherwise confirming
    // it untouched would save the cut text as a new name.
    UsernameField->text = DisplayName();
    UsernameField->RequestFocus();
    TweenManager& tweens = TweenManager::For(*UsernameFieldParent);
    // A closing animation may still be running on this node, and its end would hide the panel just
    // opened.
    tweens.KillTweensOf(UsernameFieldParent);
    UsernameFieldParent->SetLocalScale(0.0f);
    tweens.Scale(*UsernameFieldParent, 1.0f, kFieldSeconds).SetTarget(UsernameFieldParent);
}

void LeaderboardController::CloseNamePanel() {
    // Cleared before the early return, so an end of edit that comes after closing is ignored even
    // when the panel was already hidden.
    editing = false;
    if (!UsernamePannel->activeSelf()) {
        return;
    }
    Node* panel = UsernamePannel;
    TweenManager& tweens = TweenManager::For(*UsernameFieldParent);
    tweens.KillTweensOf(UsernameFieldParent);
    // The panel is switched off only when the shrinking ends; doing it at once would hide the
    // animation.
    tweens.Scale(*UsernameFieldParent, 0.0f, kFieldSeconds)
        .SetTarget(UsernameFieldParent)
        .OnComplete([panel] { panel->SetActive(false); });
}

void LeaderboardController::OnEndEdit() {
    // The field ends its edit when the player confirms and again when it lets go of the field.
    if (!editing) {
        return;
    }
    // This clears editing before anything is checked, so the second end event does nothing. A
    // refused name closes the panel as well, and the player has to open it again.
    CloseNamePanel();
    std::string name = UsernameField->text;
    std::string current = DisplayName();
    // The first match wins. Blank comes before the comparison, so an account with no name that
    // confirms an empty field is told it needs a letter. 64 characters pass and 65 are refused.
    const char* refusal = IsBlank(name)                            ? kEmptyName
                          : name == current                         ? kSameName
                          : CharacterCount(name) > kLongestName    ? kLongName
                                                                    : nullptr;
    // Checked again because the sign-in can end while the panel is open.
    if (refusal != nullptr || !SignedIn()) {
        Warn(refusal != nullptr ? refusal : kSignedOut);
        userName->text = SignedIn() ? current : kGuest;
        return;
    }
    // The profile and the database record each hold the name, so both are written. Neither task is
    // awaited: the line below shows the new name at once.
    StartTask(AuthController::Instance().UpdateUserProfile(name));
    StartTask(DatabaseController::Instance().SetUsername(name));
    userName->text = GenerateString(name);
}

void LeaderboardController::ClickOnShareGame() { DynamiclinkController::Instance().StartDynamicLink(LinkType::Share); }
