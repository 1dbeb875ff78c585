/*
 * Binds the sign-in service once the backend check has succeeded, then takes over the accounts it
 * restores, signs in or deletes. Each request is started, awaited through WaitForAnswer and
 * checked with ok() before User changes. SetUser replaces the whole account and raises
 * OnUserChanged. A failed anonymous sign-in falls back to an offline start, while a failed
 * game-account sign-in reports its reason through OnSigninError.
 */
#include "online/AuthController.h"

#include <utility>
#include <vector>

#include "online/BackendDependency.h"
#include "online/DatabaseController.h"
#include "online/LoginController.h"
#include "platform/backend/Backend.h"
#include "platform/engine/Log.h"
#include "platform/engine/TaskWaits.h"

namespace {
constexpr const char* kTaskFailed = "Failed to register task with {0}";
}  // namespace

void AuthController::Awake() { kept = KeepFirstInstance(); }

void AuthController::Start() {
    if (!kept) {
        return;
    }
    // The announcement is raised at most once, so readiness is asked first; a subscription made
    // after it would never fire.
    BackendDependency& dependency = BackendDependency::Instance();
    if (dependency.IsReady()) {
        InitializeAuth();
        return;
    }
    readyToken = dependency.OnDependencySuccess.Subscribe(*this, [this] { InitializeAuth(); });
}

std::string AuthController::UserName() const { return User ? User->displayName : std::string(); }

std::string AuthController::GeneratedName(const std::string& uid) {
    // The uid "Ab3xYz9Q7k" gives "player_Ab3xYz9Q"; a uid shorter than eight characters is used
    // whole.
    return kGeneratedNamePrefix + uid.substr(0, kGeneratedUidLength);
}

void AuthController::InitializeAuth() {
    // A service already bound ends the call here, so the state listener is registered only once.
    if (auth != nullptr || backend == nullptr) {
        return;
    }
    auth = &backend->Auth();
    stateSubscription = auth->OnStateChanged([this] { HandleAuthStateChange(); });
    // The service also greets the listener on its next poll; asking now saves the start-up a frame.
    HandleAuthStateChange();
}

void AuthController::HandleAuthStateChange() {
    if (auth == nullptr) {
        return;
    }
    // Set before User is looked at, so that HasReportedState turns true even when the service has
    // nobody signed in.
    stateReported = true;
    // An account already held is left alone, so the greeting that follows the direct call in
    // InitializeAuth does not raise OnUserChanged a second time for it.
    if (User) {
        return;
    }
    if (std::optional<BackendUser> current = auth->CurrentUser()) {
        SetUser(std::move(current));
    }
}

void AuthController::AnonymousLogin() {
    if (backend == nullptr || !backend->Network().HasConnection() || auth == nullptr) {
        OfflineStart();
        return;
    }
    StartTask(AnonymousSignIn());
}

Task AuthController::AnonymousSignIn() {
    auto request = auth->SignInAnonymously();
    co_await WaitForAnswer(request);
    if (!request->ok()) {
        Log::Get().error("The anonymous sign-in failed: {0}", request->error());
        OfflineStart();
        co_return;
    }
    // Called before SetUser, so that the login controller has been told the kind of account by the
    // time the listeners of OnUserChanged run.
    LoginController::Instance().SetAnonymusLogin(true);
    SetUser(request->value());
    co_await DatabaseController::Instance().LoadUserData();
    // The record's loading ends in the loading bar; this covers a path of it that would not.
    co_await LoginController::Instance().LoadGame();
}

void AuthController::OfflineStart() { LoginController::Instance().StartLoadGame(); }

Task AuthController::UpdateUserProfile(std::string DisplayName) {
    if (auth == nullptr || !User) {
        Log::Get().warn(kTaskFailed, "nobody signed in");
        co_return;
    }
    auto request = auth->UpdateDisplayName(DisplayName);
    co_await WaitForAnswer(request);
    if (!request->ok()) {
        Log::Get().warn(kTaskFailed, request->error());
        co_return;
    }
    // Asked again, because User may have been emptied while the task waited for the answer.
    if (User) {
        User->displayName = DisplayName;
    }
}

void AuthController::AuthanticateWithAuthCode(std::string authCode) {
    StartTask(ExchangeAndAuthenticate(std::move(authCode)));
}

Task AuthController::ExchangeAndAuthenticate(std::string authCode) {
    if (backend == nullptr || auth == nullptr) {
        ReportSigninError("the sign-in service is not ready");
        co_return;
    }
    // Turned into a credential before anything of the account in use is removed: a refused code
    // leaves that account as it is.
    auto exchange = backend->GameAccounts().ExchangeAuthCode(authCode);
    co_await WaitForAnswer(exchange);
    if (!exchange->ok()) {
        Log::Get().warn("The game account's server code was refused: {0}", exchange->error());
        ReportSigninError(exchange->error());
        co_return;
    }
    AuthanticateUserWithCredential(exchange->value());
}

void AuthController::AuthanticateUserWithCredential(Credential credential) {
    // The order matters: DeleteUserFromDb finds the record through the uid in User, which
    // DeleteUser clears, and the new sign-in comes last so that it fills the emptied User. With
    // nobody signed in, the sequence is the sign-in alone.
    std::vector<Task> sequence;
    if (User) {
        // Deleting the account at the service also takes the trees it added out of the world
        // total, exactly once; the game never lowers that total itself.
        sequence.push_back(DatabaseController::Instance().DeleteUserFromDb());
        sequence.push_back(DeleteUser());
    }
    sequence.push_back(AuthanticateNewUser(std::move(credential)));
    LoginController& login = LoginController::Instance();
    login.StartTask(login.ExecuteSequence(std::move(sequence)));
}

Task AuthController::DeleteUser() {
    if (auth == nullptr || !User) {
        Log::Get().warn(kTaskFailed, "nobody signed in");
        co_return;
    }
    auto request = auth->DeleteUser();
    co_await WaitForAnswer(request);
    if (!request->ok()) {
        Log::Get().warn(kTaskFailed, request->error());
        co_return;
    }
    // The service has nobody signed in now; until the next sign-in the game has no account.
    SetUser(std::nullopt);
}

Task AuthController::AuthanticateNewUser(Credential credential) {
    if (auth == nullptr) {
        ReportSigninError("the sign-in service is not ready");
        co_return;
    }
    auto request = auth->SignInWithCredential(credential);
    co_await WaitForAnswer(request);
    if (!request->ok()) {
        Log::Get().warn("The sign-in with the game account failed: {0}", request->error());
        ReportSigninError(request->error());
        co_return;
    }
    LoginController::Instance().SetAnonymusLogin(false);
    SetUser(request->value());
    // Runs after SetUser, so the handler finds the new account in User, but before that account's
    // cloud record has been loaded.
    if (OnSignin) {
        OnSignin();
    }
    co_await DatabaseController::Instance().LoadUserData();
}

void AuthController::ReportSigninError(const std::string& error) {
    if (OnSigninError) {
        OnSigninError(error);
    }
}

void AuthController::SetUser(std::optional<BackendUser> user) {
    // The event carries no account, so User is assigned first and listeners read it from there.
    User = std::move(user);
    OnUserChanged.Invoke();
}
