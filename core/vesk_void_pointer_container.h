// Hash set of non-null pointers: open addressing, linear probing, load kept
// at or below one half. Not locked; owned by its user.
#pragma once

#include <cstdint>

class vesk_small_array;

class vesk_void_pointer_container {
  public:
    vesk_void_pointer_container();
    ~vesk_void_pointer_container();
    vesk_void_pointer_container(const vesk_void_pointer_container &) = delete;
    vesk_void_pointer_container &operator=(const vesk_void_pointer_container &) = delete;

    int add(void *pointer);
    // 0 when the pointer is null or absent (no report for absent).
    int remove(void *pointer);
    int contains(const void *pointer) const;
    // Appends every member in table order.
    void collect(vesk_small_array &out) const;
    int get_count() const { return count; }
    int get_capacity() const { return capacity; }

  private:
    struct slot {
        void *pointer;
        uint32_t hash;
    };
    int grow();
    int move_insert(slot *table, uint32_t mask, const slot &entry);
    void compact_after_remove(uint32_t hole);

    slot *table = nullptr;
    int capacity = 0;
    uint32_t mask = 0;
    int count = 0;
};
