// Hash map from text keys (case-sensitive, copied) to non-null pointers:
// open addressing, linear probing, load kept at or below one half.
#pragma once

#include <cstdint>

class vesk_small_array;

class vesk_void_pointer_map {
  public:
    vesk_void_pointer_map();
    ~vesk_void_pointer_map();
    vesk_void_pointer_map(const vesk_void_pointer_map &) = delete;
    vesk_void_pointer_map &operator=(const vesk_void_pointer_map &) = delete;

    // A duplicate key keeps the old value and gives 0.
    int add(void *value, const char *key);
    void *find(const char *key) const;
    // The removed value, or null.
    void *remove(const char *key);
    void collect(vesk_small_array &out) const;
    int get_count() const { return count; }
    int get_capacity() const { return capacity; }

  private:
    struct slot {
        void *value;
        char *key;
        uint32_t hash;
    };
    int grow();
    int move_insert(slot *table, uint32_t mask, const slot &entry);
    void compact_after_remove(uint32_t hole);
    int find_slot(const char *key, uint32_t h) const;

    slot *table = nullptr;
    int capacity = 0;
    uint32_t mask = 0;
    int count = 0;
};
