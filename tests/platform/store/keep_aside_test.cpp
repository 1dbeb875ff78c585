/*
 * Checks that KeepAside copies a stored value, type included, to a free key, numbering the name
 * when it is taken, and leaves the source key alone.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/store/KeepAside.h"
#include "platform/store/MemoryPreferenceStore.h"

namespace {

TEST(KeepAside, CopiesTheValueWithItsTypeAndNeverOverAnEarlierCopy) {
    MemoryPreferenceStore store;
    // The explicit length 3 keeps the zero byte and the brace after it; without it the string
    // would end at the zero.
    StoredValue blob{StoredValue::kText, StoredValue::Blob{std::string("\xff\x00{", 3)}};
    StoredValue wide{StoredValue::kInteger, std::int64_t{1} << 40};
    ASSERT_TRUE(store.SetStored("k", blob));
    EXPECT_EQ(KeepAside(store, "k", "k.bad"), "k.bad");
    ASSERT_TRUE(store.SetStored("k", wide));
    EXPECT_EQ(KeepAside(store, "k", "k.bad"), "k.bad-2");
    // The value equals the previous copy, yet it still gets a new number.
    EXPECT_EQ(KeepAside(store, "k", "k.bad"), "k.bad-3");
    EXPECT_EQ(store.GetStored("k.bad"), blob);
    EXPECT_EQ(store.GetStored("k.bad-2"), wide);
    EXPECT_EQ(store.GetStored("k"), wide) << "the key itself is left as it is";
}

TEST(KeepAside, AnswersNothingForAnAbsentKeyOrARefusedCopyAndChangesNothing) {
    MemoryPreferenceStore store;
    EXPECT_EQ(KeepAside(store, "missing", "missing.bad"), std::nullopt);
    EXPECT_FALSE(store.HasKey("missing.bad"));
    store.SetString("k", "{broken");
    // Set after the value is stored, so only the copy is refused.
    store.failWrites = true;
    EXPECT_EQ(KeepAside(store, "k", "k.bad"), std::nullopt);
    EXPECT_FALSE(store.HasKey("k.bad"));
    EXPECT_EQ(store.GetString("k"), "{broken");
}

}  // namespace
