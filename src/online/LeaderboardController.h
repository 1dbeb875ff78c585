#pragma once

#include <string>
#include <vector>

#include "platform/backend/RealtimeDatabase.h"
#include "platform/engine/Controller.h"
#include "platform/engine/Template.h"

class Backend;
class InputField;
class Node;
class PreferenceStore;
class Text;

// One row of the top five, as a user record gives it.
struct LeaderboardData {
    std::string UserName;
    float TotalTree = 0.0f;
};

// The leaderboard popup: the five players with the most real trees, the player's own line and
// rank, renaming, and a share button. Every opening clears the rows and asks the cloud again.
class LeaderboardController : public Controller {
public:
    // A name in the player line is cut to this many characters, then "...".
    static constexpr std::size_t kShownNameLength = 15;
    // The sign-in service takes display names of 1 to 64 characters.
    static constexpr std::size_t kLongestName = 64;
    static constexpr const char* kGuest = "Guest";
    static constexpr const char* kNoInternet = "No Internet Connection";
    static constexpr const char* kSameName = "That is your name already";
    static constexpr const char* kEmptyName = "Your name needs at least one letter";
    static constexpr const char* kLongName = "Your name can have at most 64 letters";
    static constexpr const char* kSignedOut = "Sign in to choose your name";
    static constexpr double kFieldSeconds = 0.3;

    // Wired by the scene builder. A row has a child label "UserName" and a child "TreeCoin"
    // holding the label "PlayerTreeCoin".
    Template playerInfo;
    Node* parentTranform = nullptr;
    Node* LeaderboardPopup = nullptr;
    Text* userName = nullptr;
    Text* totalTreePlated = nullptr;
    Text* treeCoin = nullptr;
    Text* playerRank = nullptr;
    Node* refreshButton = nullptr;
    Node* rankLoader = nullptr;
    Node* Top5Loader = nullptr;
    Node* Crawn = nullptr;
    Node* UsernamePannel = nullptr;
    Node* UsernameFieldParent = nullptr;
    InputField* UsernameField = nullptr;
    PreferenceStore* store = nullptr;
    Backend* backend = nullptr;

    // The rows of the last list, most trees first.
    std::vector<LeaderboardData> leaderboardDatas;

    void ShowLeaderboard();
    void ClickOnRefreshButton();
    void CloseLeaderboard();
    void ClickOnEditUsername();
    void OnEndEdit();
    void ClickOnShareGame();

    // The name as the player line shows it: at most kShownNameLength characters, then "...".
    static std::string GenerateString(const std::string& text);
    bool hasConnection() const;

    // Builds the rows from the cloud's answer, which lists the users by ascending trees.
    void GeneratePlayer(const std::vector<DataChild>& children);
    void OnSuccess();
    void FailtoLoad();
    void OnGetPlayerIndex(int index);

protected:
    void RequiredFields(Wiring& wiring) const override;

private:
    void ShowPlayerLine();
    void CloseNamePanel();
    std::string DisplayName() const;
    bool SignedIn() const;
    // Answers meant for an earlier opening are dropped: each opening shows one list and one rank.
    bool IsCurrent(int asked) const { return asked == opening; }

    int opening = 0;
    bool editing = false;
};
