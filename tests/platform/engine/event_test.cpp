#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/engine/Event.h"
#include "platform/engine/Scene.h"

namespace {

TEST(EventTest, ListenersRunInSubscriptionOrderWithTheArguments) {
    Event<double> onCashChange;
    std::vector<std::string> calls;
    onCashChange.Subscribe([&](double cash) { calls.push_back("branch " + std::to_string(int(cash))); });
    onCashChange.Subscribe([&](double cash) { calls.push_back("lift " + std::to_string(int(cash))); });
    onCashChange.Subscribe([&](double cash) { calls.push_back("silo " + std::to_string(int(cash))); });
    onCashChange.Invoke(150.0);
    EXPECT_EQ(calls, (std::vector<std::string>{"branch 150", "lift 150", "silo 150"}));
}

// Three listeners "1", "2", "3"; `during` runs inside listener `actor` on the first Invoke only.
struct ChangeCase {
    std::string name;
    int actor;
    std::function<void(Event<>&, std::vector<Event<>::Token>&, std::function<void()>)> during;
    std::vector<std::string> first;
    std::vector<std::string> second;
};

TEST(EventTest, ListenersMayChangeTheListWhileItRuns) {
    const ChangeCase cases[] = {
        {"unsubscribes a later one", 1, [](auto& e, auto& tokens, auto) { e.Unsubscribe(tokens[2]); },
         {"1", "2"}, {"1", "2"}},
        {"unsubscribes itself", 2, [](auto& e, auto& tokens, auto) { e.Unsubscribe(tokens[1]); },
         {"1", "2", "3"}, {"1", "3"}},
        {"unsubscribes an earlier one", 3, [](auto& e, auto& tokens, auto) { e.Unsubscribe(tokens[0]); },
         {"1", "2", "3"}, {"2", "3"}},
        {"subscribes a new one", 1, [](auto& e, auto&, auto extra) { e.Subscribe(extra); },
         {"1", "2", "3"}, {"1", "2", "3", "4"}},
        {"clears the list", 2, [](auto& e, auto&, auto) { e.Clear(); }, {"1", "2"}, {}},
        {"invokes again", 1, [](auto& e, auto&, auto) { e.Invoke(); },
         {"1", "1", "2", "3", "2", "3"}, {"1", "2", "3"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Event<> event;
        std::vector<std::string> calls;
        std::vector<Event<>::Token> tokens;
        bool changed = false;
        auto extra = [&] { calls.push_back("4"); };
        for (int i = 1; i <= 3; ++i) {
            tokens.push_back(event.Subscribe([&, i] {
                calls.push_back(std::to_string(i));
                if (i == c.actor && !changed) {
                    changed = true;
                    c.during(event, tokens, extra);
                }
            }));
        }
        event.Invoke();
        EXPECT_EQ(calls, c.first);
        calls.clear();
        event.Invoke();
        EXPECT_EQ(calls, c.second);
    }
}

TEST(EventTest, UnsubscribeReportsWhetherTheTokenWasSubscribed) {
    Event<> event;
    auto token = event.Subscribe([] {});
    EXPECT_TRUE(event.Unsubscribe(token));
    EXPECT_FALSE(event.Unsubscribe(token));
    EXPECT_FALSE(event.Unsubscribe({}));
    EXPECT_EQ(event.listenerCount(), 0u);
}

TEST(EventTest, AListenerWithAnOwnerIsDroppedOnceTheOwnerIsDestroyed) {
    Scene scene("Owners");
    Node* view = scene.CreateNode("PriceLabel");
    Event<double> onCashChange;
    int calls = 0;
    onCashChange.Subscribe(*view, [&](double) { ++calls; });
    onCashChange.Invoke(1.0);
    view->Destroy();
    scene.Frame(0.0);
    onCashChange.Invoke(2.0);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(onCashChange.listenerCount(), 0u);
}

TEST(EventTest, AListenerMayFreeTheObjectThatHoldsTheEvent) {
    struct Holder {
        Event<> onClose;
    };
    auto holder = std::make_unique<Holder>();
    int calls = 0;
    holder->onClose.Subscribe([&] {
        ++calls;
        holder.reset();
    });
    holder->onClose.Subscribe([&] { ++calls; });
    holder->onClose.Invoke();  // ASan checks that the running Invoke does not touch the freed event
    EXPECT_EQ(holder, nullptr);
    EXPECT_EQ(calls, 2) << "the round that was running finishes";
}

}  // namespace
