// Pooled pointer FIFO.
#include "core/vesk_pointer_queue.h"

#include "core/vesk_bulk_pool.h"

namespace {
// Every queue in the program draws its nodes from this one pool, so nodes are created and
// destroyed only through it.
vesk_typed_pool<vesk_pointer_queue::node> node_pool("vesk_pointer_queue pool", VESK_POOL_CHUNK_POINTER_QUEUE);
}

void vesk_pointer_queue::init() {
    head = nullptr;
    // tail_link always addresses the null link that the next push fills: head while the queue is
    // empty, otherwise the last node's next field.
    tail_link = &head;
    count = 0;
}

void vesk_pointer_queue::push_back(void *item) {
    node *n = node_pool.create();
    n->next = nullptr;
    n->item = item;
    *tail_link = n;
    tail_link = &n->next;
    count++;
}

void *vesk_pointer_queue::pop_front() {
    node *n = head;
    if (!n)
        return nullptr;
    head = n->next;
    // When the last node leaves, tail_link must go back to head, or the next push would write into
    // the freed node.
    if (!head)
        tail_link = &head;
    count--;
    void *item = n->item;
    node_pool.destroy(n);
    return item;
}

void vesk_pointer_queue::clear() {
    while (head)
        pop_front();
    init();
}
