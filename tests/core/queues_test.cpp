/*
 * Tests three containers. The pointer queue must keep first-in first-out order and reuse its
 * nodes. The typed bulk pool must hand out aligned, distinct, recycled slots and report each chunk
 * on a later tick. The data queue results show blocks of 4072 bytes and a block limit that caps
 * appends and sets the full state. They also show that a partly filled last block is kept after
 * reading so later appends go into it.
 */
#include "core/vesk_bulk_pool.h"
#include "core/vesk_data_queue.h"
#include "core/vesk_pointer_queue.h"
#include "core/event_queue.h"
#include "log_capture.h"

#include <cstring>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

namespace {

TEST(PointerQueue, IsFirstInFirstOutAndReusesNodes) {
    vesk_pointer_queue q;
    int items[3];
    EXPECT_EQ(q.pop_front(), nullptr);
    for (int &i : items)
        q.push_back(&i);
    EXPECT_EQ(q.get_count(), 3);
    // A popped item pushed again goes behind the two still queued.
    EXPECT_EQ(q.pop_front(), &items[0]);
    q.push_back(&items[0]);
    EXPECT_EQ(q.pop_front(), &items[1]);
    EXPECT_EQ(q.pop_front(), &items[2]);
    EXPECT_EQ(q.pop_front(), &items[0]);
    EXPECT_EQ(q.pop_front(), nullptr);
    q.push_back(&items[1]);
    q.clear();
    EXPECT_EQ(q.get_count(), 0);
    EXPECT_EQ(q.pop_front(), nullptr);
}

// A double followed by 13 chars pads to 24 bytes, the size the pool reports below, which tests
// slot spacing and alignment.
struct odd_sized {
    double d;
    char c[13];
};

TEST(BulkPool, SlotsAreAlignedDistinctAndRecycled) {
    vesk_typed_pool<odd_sized> pool("odd_sized", 256);
    std::set<odd_sized *> seen;
    std::vector<odd_sized *> held;
    for (int i = 0; i < 50; i++) {
        odd_sized *o = pool.create();
        ASSERT_EQ(reinterpret_cast<uintptr_t>(o) % alignof(odd_sized), 0u);
        // Filling each slot completely would overwrite any overlapping slot, and the set insert
        // fails on a repeated address.
        std::memset(o, 0xAB, sizeof *o);
        EXPECT_TRUE(seen.insert(o).second);
        held.push_back(o);
    }
    pool.destroy(held.back());
    // The slot just destroyed is handed out again by the next create.
    EXPECT_EQ(pool.create(), held.back());
}

TEST(BulkPool, ReportsEachChunkFromTheNextTick) {
    log_capture log(3);
    vesk_typed_pool<odd_sized> pool("odd_sized", 256);
    pool.create();
    EXPECT_FALSE(log.contains("Allocating"));
    run_due_events();
    // The chunk report arrives as an event, so it appears only after run_due_events; 10 objects of
    // 24 bytes each make 240 bytes.
    EXPECT_TRUE(log.contains("vesk_bulk_allocate.info Allocating     10 objects of size     24 (      240 bytes), "
                             "type 'odd_sized'"));
}

std::string read_all(vesk_data_queue &q) {
    std::string out;
    char chunk[1000];
    int n;
    while ((n = q.read_block(chunk, sizeof chunk)) > 0)
        out.append(chunk, n);
    return out;
}

TEST(DataQueue, LimitOfOneBlockTakes4072BytesAndSetsFull) {
    vesk_data_queue q;
    q.set_block_limit(1);
    std::string data(5000, 'q');
    // With one block allowed, only 4072 of the 5000 bytes are taken and the return value says so.
    // The queue is then full with no space left.
    EXPECT_EQ(q.append_bytes(data.data(), 5000), 4072);
    EXPECT_TRUE(q.is_full());
    EXPECT_EQ(q.get_remaining_space(), 0);
    EXPECT_EQ(q.bytes_available(), 4072);
    EXPECT_EQ(read_all(q), std::string(4072, 'q'));
    EXPECT_TRUE(q.is_empty());
    // Reading everything releases the block, which clears the full state.
    EXPECT_EQ(q.get_block_count(), 0);
    EXPECT_FALSE(q.is_full());
}

TEST(DataQueue, PartlyFilledBlockStaysForFurtherWrites) {
    vesk_data_queue q;
    q.append("hello ");
    char buf[16] = {};
    // The block that held the read bytes stays, counted but empty, for the next append.
    EXPECT_EQ(q.read_block(buf, sizeof buf), 6);
    EXPECT_EQ(q.get_block_count(), 1);
    EXPECT_TRUE(q.is_empty());
    q.append("world");
    EXPECT_EQ(q.bytes_available(), 5);
    EXPECT_EQ(read_all(q), "world");
    // With no block limit set, remaining space reads -1.
    EXPECT_EQ(q.get_remaining_space(), -1);
}

TEST(DataQueue, KeepsByteOrderAcrossManyBlocks) {
    vesk_data_queue q;
    std::string data;
    for (int i = 0; i < 20000; i++)
        data.push_back(static_cast<char>(i * 7 + i / 251));
    for (size_t pos = 0; pos < data.size(); pos += 999)
        q.append_bytes(data.data() + pos, static_cast<int>(std::min<size_t>(999, data.size() - pos)));
    EXPECT_EQ(q.bytes_available(), 20000);
    // 20000 bytes in 4072-byte blocks need five: four full blocks hold 16288 bytes and the fifth
    // holds 3712.
    EXPECT_EQ(q.get_block_count(), 5);
    EXPECT_EQ(read_all(q), data);
    q.set_block_limit(3);
    // After everything is read, the 3712 bytes that went into the last block are taken from three
    // blocks' worth: 12216 − 3712 = 8504.
    EXPECT_EQ(q.get_remaining_space(), 3 * 4072 - (20000 - 4 * 4072));
}

} // namespace
