// Growable array of pointers with inline room for the common small case.
#pragma once

class vesk_small_array {
  public:
    static const int inline_capacity = 26;

    vesk_small_array() = default;
    ~vesk_small_array();
    vesk_small_array(const vesk_small_array &) = delete;
    vesk_small_array &operator=(const vesk_small_array &) = delete;

    // Returns 1, or 0 when the heap block could not be grown.
    int push(void *item);
    void *operator[](int i) const { return items[i]; }
    int length() const { return count; }
    int get_capacity() const { return capacity; }
    void clear() { count = 0; }

  private:
    void *inline_items[inline_capacity] = {};
    void **items = inline_items;
    int capacity = inline_capacity;
    int count = 0;
};
