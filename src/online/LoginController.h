#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Singleton.h"
#include "platform/engine/Task.h"

class Backend;
class Clock;
class PreferenceStore;

// What the settings' sign-in form hands over. The password lives only as long as the request
// that needs it: it is never logged or stored.
struct GameAccountForm {
    std::string name;
    std::string password;
    // Registers the name first, then signs in with it.
    bool create = false;
};

// Runs the start-up sign-in (a reachability probe, then the sign-in check), the sign-in from the
// settings, and tasks one after another.
class LoginController : public Singleton<LoginController> {
public:
    // Where the flag of an anonymous account in use is kept: 1 = anonymous, anything else = not.
    static constexpr const char* kAnonymusKey = "Anonymus";
    // The longest the sign-in after a successful probe may hold the splash before the game starts
    // without waiting; the requests go on and finish in the game.
    static constexpr double kSignInLimitSeconds = 8.0;

    // Wired by the scene builder; null plays as a device that never has a network.
    Backend* backend = nullptr;
    // The operator chose to play with no backend: the start-up asks nothing and warns of nothing.
    bool backendOff = false;
    PreferenceStore* store = nullptr;
    // The wall clock that holds the probe to its limit even when the network layer does not;
    // without one the network layer's own time-out is trusted.
    const Clock* clock = nullptr;

    void Awake() override;
    // Runs the start-up on the splash, whose loading bar it ends in; a scene without one has no start-up.
    void Start() override;

    // True while the account in use is an anonymous one.
    bool anonymusLogin() const;
    void SetAnonymusLogin(bool anonymous);

    // The reachability probe, then the start-up sign-in check.
    Task InitializeLogin();
    // Signs in anonymously when nobody is signed in; otherwise names the account if it has no
    // name and loads its cloud record.
    void CheckUserLogin();
    // The settings sign-in with the game-account service; the outcome arrives through
    // AuthController's OnSignin and OnSigninError.
    void SignIn(GameAccountForm form);
    // Starts each task of the list after the previous one ended; ends after the last.
    Task ExecuteSequence(std::vector<Task> tasks);
    // The single exit of the start-up: at the end of the frame, starts the scene's loading bar
    // unless it runs already.
    Task LoadGame();
    // Starts LoadGame as a task of this controller.
    void StartLoadGame();
    // True once the start-up has reached its exit in this run.
    bool HasLoadedGame() const { return loadedGame; }

private:
    Task SignInWithGameAccount(GameAccountForm form);
    Task SignInLimit();

    bool kept = false;
    bool loadedGame = false;
};
