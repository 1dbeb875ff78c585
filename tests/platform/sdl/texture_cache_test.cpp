#include <gtest/gtest.h>

#include <set>

#include "platform/sdl/TextureCache.h"

namespace {

// Drawing compares pictures by serial (a kept turned picture is found by it alone), so caches of
// different keys, such as the art's and the labels', must never hand out the same one.
TEST(TextureCacheTest, CachesOfDifferentKeysNeverShareASerial) {
    TextureCache<int> art(1u << 20);
    TextureCache<long> labels(1u << 20);
    std::set<std::uint64_t> serials;
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(serials.insert(art.Insert(i, nullptr, 0, 0)->serial).second) << "art " << i;
        EXPECT_TRUE(serials.insert(labels.Insert(i, nullptr, 0, 0)->serial).second) << "label " << i;
    }
}

}  // namespace
