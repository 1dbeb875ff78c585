#pragma once

// The analytics service's standard event and parameter names; the game's own names are written
// where they are sent.
namespace AnalyticsNames {

inline constexpr const char* kScreenView = "screen_view";
inline constexpr const char* kShare = "share";
inline constexpr const char* kLevelUp = "level_up";
inline constexpr const char* kSpendVirtualCurrency = "spend_virtual_currency";
inline constexpr const char* kEarnVirtualCurrency = "earn_virtual_currency";

inline constexpr const char* kScreenName = "screen_name";
inline constexpr const char* kScreenClass = "screen_class";
inline constexpr const char* kItemName = "item_name";
inline constexpr const char* kItemId = "item_id";
inline constexpr const char* kContentType = "content_type";
inline constexpr const char* kMethod = "method";
inline constexpr const char* kLevel = "level";
inline constexpr const char* kVirtualCurrencyName = "virtual_currency_name";
inline constexpr const char* kValue = "value";

}  // namespace AnalyticsNames
