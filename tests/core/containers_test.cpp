/*
 * Checks the pointer set, the string-keyed pointer map and the small array. It covers duplicate
 * and null handling with their logged messages, capacity growth, agreement with standard
 * containers under random churn, and order kept when storage moves to the heap. All pointers are
 * addresses of elements of one shared vector, so the same index always gives the same key.
 */
#include "core/vesk_small_array.h"
#include "core/vesk_void_pointer_container.h"
#include "core/vesk_void_pointer_map.h"
#include "log_capture.h"

#include <gtest/gtest.h>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

// 200 ints give distinct, stable addresses, and this file only compares them and never reads
// through them.
std::vector<int> things(200);
void *thing(int i) { return &things[i]; }

TEST(PointerContainer, DuplicateAddReportsAndAbsentRemoveIsQuiet) {
    log_capture log(1);
    vesk_void_pointer_container set;
    EXPECT_EQ(set.add(thing(0)), 1);
    EXPECT_EQ(set.add(thing(0)), 0);
    EXPECT_TRUE(log.contains("vesk_core.sanity Error in vesk_void_pointer_container::add(), attempt to add "
                             "duplicate thing 0x"));
    log.clear();
    EXPECT_EQ(set.remove(thing(1)), 0);
    EXPECT_EQ(set.remove(nullptr), 0);
    EXPECT_EQ(log.text(), "");
    EXPECT_EQ(set.get_count(), 1);
}

TEST(PointerContainer, GrowsBeforeInsertOnlyWhenMoreThanHalfFullAndNeverShrinks) {
    vesk_void_pointer_container set;
    for (int i = 0; i < 17; i++)
        ASSERT_EQ(set.add(thing(i)), 1);
    // After 17 adds the capacity is still 32. The eighteenth add finds 17 of 32 slots taken, more
    // than half, and doubles to 64 before inserting.
    EXPECT_EQ(set.get_capacity(), 32);
    ASSERT_EQ(set.add(thing(17)), 1);
    EXPECT_EQ(set.get_capacity(), 64);
    for (int i = 0; i < 18; i++)
        ASSERT_EQ(set.remove(thing(i)), 1);
    EXPECT_EQ(set.get_capacity(), 64);
    EXPECT_EQ(set.get_count(), 0);
}

// Random adds and removes against std::set: every member stays findable
// after the compaction that follows each removal.
TEST(PointerContainer, MatchesReferenceSetUnderChurn) {
    vesk_void_pointer_container set;
    std::set<void *> reference;
    // The fixed seed makes the churn repeat the same 5000 steps on every run.
    std::mt19937 gen(7);
    for (int step = 0; step < 5000; step++) {
        void *p = thing(gen() % 200);
        if (gen() % 2) {
            // insert().second is true only for a new member, which is when add must return 1.
            EXPECT_EQ(set.add(p) == 1, reference.insert(p).second);
        } else {
            EXPECT_EQ(set.remove(p), static_cast<int>(reference.erase(p)));
        }
    }
    EXPECT_EQ(set.get_count(), static_cast<int>(reference.size()));
    for (int i = 0; i < 200; i++)
        EXPECT_EQ(set.contains(thing(i)), static_cast<int>(reference.count(thing(i))));
    // collect is checked only by count here; membership is covered by the contains loop above.
    vesk_small_array all;
    set.collect(all);
    EXPECT_EQ(all.length(), static_cast<int>(reference.size()));
}

TEST(PointerMap, KeysAreCaseSensitiveCopiesAndDuplicatesKeepOldValue) {
    log_capture log(1);
    vesk_void_pointer_map map;
    std::string key = "abc";
    ASSERT_EQ(map.add(thing(1), key.c_str()), 1);
    // Changing the caller's string after add must not change what the map finds.
    key[0] = 'x'; // the map owns its own copy
    EXPECT_EQ(map.find("abc"), thing(1));
    EXPECT_EQ(map.find("Abc"), nullptr);
    EXPECT_EQ(map.add(thing(2), "abc"), 0);
    EXPECT_TRUE(log.contains("Error in vesk_void_pointer_map::add(), attempt to add duplicate thing at key 'abc'."));
    EXPECT_EQ(map.find("abc"), thing(1));
    EXPECT_EQ(map.add(thing(3), nullptr), 0);
    EXPECT_TRUE(log.contains("Error in vesk_void_pointer_map::add(), got null key."));
    EXPECT_EQ(map.remove("abc"), thing(1));
    EXPECT_EQ(map.remove("abc"), nullptr);
}

TEST(PointerMap, SurvivesGrowthAndRemovalChurn) {
    vesk_void_pointer_map map;
    for (int i = 0; i < 150; i++)
        ASSERT_EQ(map.add(thing(i), ("key" + std::to_string(i)).c_str()), 1);
    // Only a lower bound on capacity is fixed for 150 keys.
    EXPECT_GE(map.get_capacity(), 256);
    // Every third key, 50 in all, is removed, which leaves the 100 that collect must return.
    for (int i = 0; i < 150; i += 3)
        ASSERT_EQ(map.remove(("key" + std::to_string(i)).c_str()), thing(i));
    for (int i = 0; i < 150; i++)
        EXPECT_EQ(map.find(("key" + std::to_string(i)).c_str()), i % 3 ? thing(i) : nullptr) << i;
    vesk_small_array values;
    map.collect(values);
    EXPECT_EQ(values.length(), 100);
}

TEST(SmallArray, MovesFromInlineStorageToHeapKeepingOrder) {
    vesk_small_array a;
    for (int i = 0; i < 100; i++)
        ASSERT_EQ(a.push(thing(i)), 1);
    // 100 pushes end at capacity 104, so any change to the growth steps shows up here.
    EXPECT_EQ(a.get_capacity(), 104);
    for (int i = 0; i < 100; i++)
        EXPECT_EQ(a[i], thing(i));
}

} // namespace
