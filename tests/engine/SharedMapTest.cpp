/*
 * Three independent tests of SharedMap, each on maps of its own: clearing through
 * ClearSharedFileCaches, eviction from a bounded map, and making one value while several threads
 * ask for it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/SharedMap.h"

namespace bs {
namespace {

TEST(SharedMap, ClearingReachesLiveMapsOnlyAndAGoneMapIsNoLongerListed) {
    SharedMap<std::string, int> kept;
    kept.Put("a", 1);
    {
        // Under the address sanitizer, a gone map left in the list is a use after free here.
        auto gone = std::make_unique<SharedMap<std::string, int>>();
        gone->Put("b", 2);
    }
    ClearSharedFileCaches();
    int out = 0;
    EXPECT_FALSE(kept.Find("a", out));
    kept.Put("a", 3);
    EXPECT_EQ(kept.Find(std::string("a")), 3);
}

TEST(SharedMap, ABoundedMapDropsTheEntryPutLongestAgo) {
    SharedMap<int, std::string> map(2);
    map.Put(1, "one");
    map.Put(2, "two");
    map.Put(1, "one again");  // put anew: now the younger of the two
    map.Put(3, "three");
    EXPECT_EQ(map.Find(1), "one again");
    // The one-argument Find gives an empty value for a missing key, so "" means key 2 is gone.
    EXPECT_EQ(map.Find(2), "") << "put longest ago";
    EXPECT_EQ(map.Find(3), "three");
    map.Drop(3);
    std::string out;
    EXPECT_FALSE(map.Find(3, out));
}

TEST(SharedMap, EveryThreadAskingForOneKeyGetsTheOneValueMade) {
    SharedMap<std::weak_ptr<const void>, std::shared_ptr<int>, std::owner_less<>> map;
    auto key = std::make_shared<int>(7);
    std::vector<std::shared_ptr<int>> got(8);
    // A plain int is enough only while the map runs the maker once; a second run could race on it.
    int made = 0;
    std::vector<std::thread> threads;
    // Each thread writes its own element, and the vector keeps its size while they run.
    for (auto& g : got)
        threads.emplace_back([&] { g = map.FindOrMake(key, [&] { return std::make_shared<int>(++made); }); });
    for (auto& t : threads) t.join();
    EXPECT_EQ(made, 1);
    for (auto& g : got) EXPECT_EQ(g, got[0]);

    // This was the last owner: the map's key is weak, so it now reads as expired.
    key.reset();
    map.DropIf([](const std::weak_ptr<const void>& k, const std::shared_ptr<int>&) { return k.expired(); });
    auto other = std::make_shared<int>(8);
    EXPECT_EQ(*map.FindOrMake(other, [] { return std::make_shared<int>(99); }), 99);
}

}  // namespace
}  // namespace bs
