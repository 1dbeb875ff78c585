#include "online/TestingTreeCoin.h"

#include <charconv>
#include <string>

#include "platform/engine/InputField.h"
#include "platform/engine/Log.h"

namespace {

// More coins at once than any reward of the game pays, so that a slip of the finger is refused.
constexpr int kMostCoins = 100000;

}  // namespace

void TestingTreeCoin::RequiredFields(Wiring& wiring) const { wiring.Need("treeCoinField", treeCoinField); }

void TestingTreeCoin::ClickOnSubmitTreeCoin() {
    if (treeCoinField == nullptr || treeCoinField->text.empty()) {
        return;
    }
    const std::string& text = treeCoinField->text;
    int coins = 0;
    auto [end, problem] = std::from_chars(text.data(), text.data() + text.size(), coins);
    if (problem != std::errc() || end != text.data() + text.size() || coins <= 0 || coins > kMostCoins) {
        Log::Get().warn("Tree coins \"{0}\" are not a whole number from 1 to {1}; nothing was added", text, kMostCoins);
        return;
    }
    if (!updateTree) {
        Log::Get().warn("No tree counter takes the {0} tree coins", coins);
        return;
    }
    updateTree(static_cast<float>(coins) / 100.0f);
}
