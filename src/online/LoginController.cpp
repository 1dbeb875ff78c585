/*
 * Takes the game from the splash to its loading bar and signs the player in on the way.
 * InitializeLogin probes the network, waits for the restored sign-in to settle and hands over to
 * CheckUserLogin, while SignInLimit runs beside it as a time limit. Without a backend or a good
 * probe the start-up goes straight to LoadGame. Several paths may call LoadGame, as it does
 * nothing once the bar is loading. SignIn is a separate way in, fed by a filled-in form.
 */
#include "online/LoginController.h"

#include <utility>

#include "online/AuthController.h"
#include "online/BackendDependency.h"
#include "online/DatabaseController.h"
#include "online/GameServicesController.h"
#include "platform/backend/Backend.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneLoadOperation.h"
#include "platform/engine/TaskWaits.h"
#include "platform/store/PreferenceStore.h"
#include "shell/Loading.h"

namespace {
constexpr std::size_t kLoggedProbeBytes = 200;
}  // namespace

void LoginController::Awake() { kept = KeepFirstInstance(); }

void LoginController::Start() {
    if (!kept || scene()->FindObjectOfType<Loading>() == nullptr) {
        return;
    }
    StartTask(InitializeLogin());
}

bool LoginController::anonymusLogin() const { return store != nullptr && store->GetInt(kAnonymusKey, 0) == 1; }

void LoginController::SetAnonymusLogin(bool anonymous) {
    if (store != nullptr) {
        store->SetInt(kAnonymusKey, anonymous ? 1 : 0);
    }
}

Task LoginController::InitializeLogin() {
    if (backendOff) {
        co_await LoadGame();
        co_return;
    }
    if (backend == nullptr) {
        Log::Get().warn("Error While Sending: {0}", kNoNetworkError);
        co_await LoadGame();
        co_return;
    }
    auto probe = backend->Network().Probe(Reachability::kProbeTimeoutSeconds);
    // The 0.0 used without a clock is never compared, because the wait below tests the clock for
    // null first.
    double deadline = clock != nullptr ? clock->UnixTime() + Reachability::kProbeTimeoutSeconds : 0.0;
    const Clock* wallClock = clock;
    auto answeredOrLate = WaitUntil([&probe, wallClock, deadline] {
        return probe->done() || (wallClock != nullptr && wallClock->UnixTime() >= deadline);
    });
    co_await answeredOrLate;
    if (!probe->done()) {
        // A late probe is settled as failed here, so the single ok() test below handles both a
        // refused and a timed-out one.
        probe->Reject("timed out after " + std::to_string(static_cast<int>(Reachability::kProbeTimeoutSeconds)) +
                      " s");
    }
    if (!probe->ok()) {
        Log::Get().warn("Error While Sending: {0}", probe->error());
        co_await LoadGame();
        co_return;
    }
    // The page is outside input: only its start goes to the log.
    Log::Get().info("Received: {0}", probe->value().body.substr(0, kLoggedProbeBytes));
    // Started before the wait below and not awaited, so the limit covers both that wait and the
    // sign-in after it. It counts from the probe's success, not from the start of the game.
    StartTask(SignInLimit());
    // The sign-in check reads a restored sign-in: it waits for the backend's check to end and,
    // when that succeeded, for the sign-in service's first report.
    auto settled = WaitUntil([this] {
        AuthController* auth = AuthController::TryInstance();
        BackendDependency* dependency = BackendDependency::TryInstance();
        if (auth == nullptr || dependency == nullptr) {
            return true;
        }
        return dependency->IsChecked() && (!dependency->IsReady() || auth->HasReportedState());
    });
    co_await settled;
    CheckUserLogin();
}

Task LoginController::SignInLimit() {
    co_await Wait(kSignInLimitSeconds);
    // LoadGame sets this flag when it starts the bar, so a start-up that finished in time gets
    // neither the warning nor a second call.
    if (!loadedGame) {
        Log::Get().warn("The sign-in took longer than {0} s; the game starts without waiting for it",
                        kSignInLimitSeconds);
        co_await LoadGame();
    }
}

void LoginController::CheckUserLogin() {
    AuthController& auth = AuthController::Instance();
    if (!auth.User) {
        // This branch queues no LoadGame of its own. During start-up, SignInLimit still reaches it
        // if nothing else has by then.
        auth.AnonymousLogin();
        return;
    }
    std::vector<Task> sequence;
    if (auth.User->displayName.empty()) {
        std::string name = AuthController::GeneratedName(auth.User->uid);
        sequence.push_back(auth.UpdateUserProfile(name));
        sequence.push_back(DatabaseController::Instance().SetUsername(name));
    }
    sequence.push_back(DatabaseController::Instance().LoadUserData());
    // The record's loading ends in the loading bar; this covers a path of it that would not.
    sequence.push_back(LoadGame());
    StartTask(ExecuteSequence(std::move(sequence)));
}

void LoginController::SignIn(GameAccountForm form) {
    AuthController& auth = AuthController::Instance();
    // Only a full account stops here; a player with nobody signed in or with an anonymous account
    // goes on.
    if (auth.User && !anonymusLogin()) {
        return;
    }
    StartTask(SignInWithGameAccount(std::move(form)));
}

Task LoginController::SignInWithGameAccount(GameAccountForm form) {
    AuthController& auth = AuthController::Instance();
    if (backend == nullptr || !auth.IsBound()) {
        if (auth.OnSigninError) {
            auth.OnSigninError(kNoNetworkError);
        }
        co_return;
    }
    GameAccountService& accounts = backend->GameAccounts();
    if (form.create) {
        auto created = accounts.CreateAccount(form.name, form.password);
        co_await WaitForAnswer(created);
        // Unlike a failed sign-in further down, a failed registration only reports its error and
        // does not fall back to an anonymous account.
        if (!created->ok()) {
            Log::Get().warn("The game account could not be created: {0}", created->error());
            if (auth.OnSigninError) {
                auth.OnSigninError(created->error());
            }
            co_return;
        }
    }
    auto signIn = accounts.SignInLocalPlayer(form.name, form.password);
    // The coroutine keeps form alive until the answer arrives, so the password is emptied before
    // the wait and not after it.
    form.password.clear();
    co_await WaitForAnswer(signIn);
    if (!signIn->ok()) {
        Log::Get().warn("The game account sign-in failed: {0}", signIn->error());
        if (auth.OnSigninError) {
            auth.OnSigninError(signIn->error());
        }
        // A player with no account at all gets the anonymous one; an anonymous one stays in use.
        if (!anonymusLogin()) {
            auth.AnonymousLogin();
        }
        co_return;
    }
    std::string code = GameServicesController::Instance().GetServerAuthCode();
    if (code.empty()) {
        Log::Get().warn("The game account gave no server code; the anonymous account is used");
        if (auth.OnSigninError) {
            auth.OnSigninError("the game account gave no server code");
        }
        // An anonymous account in use stays: a second one would leave the first one's trees counted.
        if (!auth.User) {
            auth.AnonymousLogin();
        }
        co_return;
    }
    auth.AuthanticateWithAuthCode(std::move(code));
}

Task LoginController::ExecuteSequence(std::vector<Task> tasks) {
    for (Task& task : tasks) {
        co_await task;
    }
}

Task LoginController::LoadGame() {
    co_await NextFrame();
    // Looked up after the wait, so no pointer to the bar is held from one frame to the next. A
    // non-null asyncOperation means the bar is already loading.
    Loading* loading = scene()->FindObjectOfType<Loading>();
    if (loading == nullptr || loading->asyncOperation != nullptr) {
        co_return;
    }
    loadedGame = true;
    Log::Get().info("The start-up is over: the loading bar runs");
    // The loading runs as a task of the bar itself, not of this controller.
    loading->StartTask(loading->StartLoading());
}

void LoginController::StartLoadGame() { StartTask(LoadGame()); }
