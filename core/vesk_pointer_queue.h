// FIFO of pointers whose nodes come from the "vesk_pointer_queue pool".
#pragma once

class vesk_pointer_queue {
  public:
    vesk_pointer_queue() { init(); }
    ~vesk_pointer_queue() { clear(); }
    vesk_pointer_queue(const vesk_pointer_queue &) = delete;
    vesk_pointer_queue &operator=(const vesk_pointer_queue &) = delete;

    void init();
    void push_back(void *item);
    // The oldest item, or null when empty.
    void *pop_front();
    // Returns every node to the pool; the items themselves are the caller's.
    void clear();
    int get_count() const { return count; }

    struct node {
        node *next;
        void *item;
    };

  private:
    node *head;
    node **tail_link;
    int count;
};
