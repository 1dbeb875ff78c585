/*
 * Moves the player through a row of pages and plays each page's speech box. A move changes the
 * current page, slides the whole row, restarts the message and reports the visit. Awake must run
 * before that, because it records the line opacities and page positions that the later fades and
 * slides aim for. One handle holds the running message, so starting a new one stops the old.
 */
#include "world/OnboardingController.h"

#include <algorithm>
#include <cstddef>

#include "platform/engine/Ease.h"
#include "platform/engine/Node.h"
#include "platform/engine/TaskWaits.h"
#include "platform/engine/Text.h"
#include "platform/engine/TweenManager.h"
#include "platform/engine/Wiring.h"
#include "shell/Tracking.h"

void OnboardingController::Awake() {
    for (const Animations& page : textAnimations) {
        std::vector<float>& alphas = lineAlpha.emplace_back();
        for (const Text* line : page.textAnimations) {
            // A missing line still gets an entry, so that lineAlpha[page][i] keeps matching
            // textAnimations[page].textAnimations[i]. The values are taken here because FadeIn
            // later sets the colour's alpha to 0.
            alphas.push_back(line != nullptr ? line->color.a : 1.0f);
        }
    }
    for (const Node* page : pages) {
        homeX.push_back(page != nullptr ? page->localPosition().x : 0.0f);
    }
    SetCurrentPage(_currentPage);
}

void OnboardingController::SetCurrentPage(int page) {
    _currentPage = page;
    for (std::size_t k = 0; k < pagination.size(); ++k) {
        SetShown(pagination[k], static_cast<int>(k) == page);
    }
}

void OnboardingController::OnEnable() {
    ReportVisit();
    StartMessage(_currentPage);
}

void OnboardingController::MoveLeft() {
    // With no pages last is -1, so the first move already leaves for the information screen.
    int last = static_cast<int>(pages.size()) - 1;
    if (_currentPage >= last) {
        SetShown(InfoScreen, true);
        node()->SetActive(false);
        return;
    }
    // Called before the page changes, so the task gets the page being left.
    StartTask(HideMessageBox(_currentPage));
    SetCurrentPage(_currentPage + 1);
    Slide();
    StartMessage(_currentPage);
    ReportVisit();
}

void OnboardingController::MoveRight() {
    if (_currentPage <= 0) {
        return;
    }
    StartTask(HideMessageBox(_currentPage));
    SetCurrentPage(_currentPage - 1);
    Slide();
    StartMessage(_currentPage);
    ReportVisit();
}

void OnboardingController::TrackSkipOnboarding() {
    Tracking::Instance().SimpleEvent("SkipOnboarding");
    node()->SetActive(false);
}

void OnboardingController::Slide() {
    // Each page goes to its place for the new page rather than one width on from wherever it is,
    // so that swipes faster than a slide never leave the pages between two places.
    TweenManager& tweens = TweenManager::For(*node());
    for (std::size_t i = 0; i < pages.size() && i < homeX.size(); ++i) {
        if (pages[i] == nullptr) {
            continue;
        }
        tweens.KillTweensOf(pages[i]);
        // Positions count from the recorded home: a page at home 2400 goes to 2400 - 1200 * 1 =
        // 1200 when page 1 is current.
        float x = homeX[i] - kPageSpacing * static_cast<float>(_currentPage);
        tweens.Move(*pages[i], {x, pages[i]->localPosition().y}, kSlideSeconds).SetTarget(pages[i]);
    }
}

void OnboardingController::ReportVisit() const {
    Tracking::Instance().ScreenVisit("Onboarding" + std::to_string(_currentPage), ScreenClass);
}

void OnboardingController::StartMessage(int page) {
    message.Stop();
    if (page < 0 || static_cast<std::size_t>(page) >= textAnimations.size()) {
        return;
    }
    if (Node* box = textAnimations[page].MessageBox) {
        // Matches the target set in PlayMessage. A grow tween left from an earlier visit would
        // otherwise overwrite the scale of 0.
        TweenManager::For(*box).KillTweensOf(box);
        box->SetLocalScale(0.0f);
    }
    for (Text* line : textAnimations[page].textAnimations) {
        if (line != nullptr) {
            TweenManager::For(*line->node()).KillTweensOf(line->node());
            line->node()->SetActive(false);
        }
    }
    message = StartTask(PlayMessage(page));
}

// Runs box and lines in sequence: 0.3 s of delay, 0.3 s of growth, then 0.5 s a line, so a box
// with two lines is complete after 1.6 s. A missing line takes no time.
Task OnboardingController::PlayMessage(int page) {
    co_await Wait(kBoxDelaySeconds);
    Node* box = textAnimations[page].MessageBox;
    if (box != nullptr) {
        TweenManager::For(*box).Scale(*box, 1.0f, kBoxGrowSeconds).SetEase(Ease::Linear).SetTarget(box);
    }
    co_await Wait(kBoxGrowSeconds);
    const std::vector<Text*>& texts = textAnimations[page].textAnimations;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (texts[i] != nullptr) {
            co_await FadeIn(*texts[i], lineAlpha[page][i]);
        }
    }
}

Task OnboardingController::FadeIn(Text& text, float alpha) {
    // The whole line fades in rather than typing itself out: a label sized to fit its text would
    // change size with every letter.
    text.color.a = 0.0f;
    text.node()->SetActive(true);
    TweenManager::For(*text.node()).Fade(text, alpha, kLineSeconds).SetTarget(text.node());
    co_await Wait(kLineSeconds);
}

Task OnboardingController::HideMessageBox(int page) {
    co_await Wait(kBoxDelaySeconds);
    // The page is compared again after the wait: a player who went from page 2 to 3 and back
    // within 0.3 s is on page 2 again, and its box must stay.
    if (page >= 0 && static_cast<std::size_t>(page) < textAnimations.size() && page != _currentPage) {
        if (Node* box = textAnimations[page].MessageBox) {
            box->SetLocalScale(0.0f);
        }
    }
}

void OnboardingController::RequiredFields(Wiring& wiring) const {
    // Pages, dots and speech boxes share one index, so the three lists must be equally long.
    wiring.Need("pages", !pages.empty())
        .Need("pagination", pagination.size() == pages.size())
        .Need("InfoScreen", InfoScreen)
        .Need("textAnimations", textAnimations.size() == pages.size());
}
