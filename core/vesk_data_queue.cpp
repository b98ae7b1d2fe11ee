// Block-based byte FIFO.
#include "core/vesk_data_queue.h"

#include "core/library_code_notify.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

// Queues live on the GUI thread and on the updater's HTTP thread, so the
// shared free list takes a short lock.
std::mutex free_mutex;
// Head of a process-wide stack of released blocks, linked through next and guarded by free_mutex.
private_socket_queue_buffer *free_blocks = nullptr;

private_socket_queue_buffer *get_buffer() {
    {
        // The lock covers only the pop; malloc below runs unlocked when the stack is empty.
        std::lock_guard<std::mutex> lock(free_mutex);
        if (free_blocks) {
            private_socket_queue_buffer *b = free_blocks;
            free_blocks = b->next;
            return b;
        }
    }
    return static_cast<private_socket_queue_buffer *>(std::malloc(sizeof(private_socket_queue_buffer)));
}

void release_buffer(private_socket_queue_buffer *b) {
    std::lock_guard<std::mutex> lock(free_mutex);
    b->next = free_blocks;
    free_blocks = b;
}

const int block_data = private_socket_queue_buffer::data_size;

} // namespace

int vesk_data_queue::start_new_block() {
    // A limited queue refuses a new block once it holds block_limit blocks, and raises full.
    if (block_limit > 0 && block_count >= block_limit) {
        full = 1;
        return 0;
    }
    private_socket_queue_buffer *b = get_buffer();
    if (!b) {
        library_code_notify("Error in vesk_data_queue::try_create_new_buffer(), memory allocation fail in "
                            "private_socket_queue_buffer::get_buffer().",
                            NOTIFY_HARDFAIL, SOURCE_VESK_SOCKET);
        return 0;
    }
    // Reused blocks carry stale positions and links, so each field is reset.
    b->read_position = 0;
    b->write_count = 0;
    b->next = nullptr;
    // Walks to the tail so the new block follows all others; the cost grows with the block count.
    private_socket_queue_buffer **link = &first;
    while (*link)
        link = &(*link)->next;
    *link = b;
    write_block = b;
    block_count++;
    full = 0;
    return 1;
}

// A null text takes nothing and returns 0.
int vesk_data_queue::append(const char *text) { return text ? append_bytes(text, std::strlen(text)) : 0; }

int vesk_data_queue::append_bytes(const void *data, int n) {
    const unsigned char *bytes = static_cast<const unsigned char *>(data);
    int taken = 0;
    while (taken < n) {
        // write_block is null at the start and after a block fills, so a new block is opened here;
        // if that fails, the copy ends with a short count.
        if (!write_block && !start_new_block())
            break;
        int room = block_data - write_block->write_count;
        int step = n - taken < room ? n - taken : room;
        std::memcpy(write_block->data + write_block->write_count, bytes + taken, step);
        write_block->write_count += step;
        taken += step;
        // For example, 5000 bytes into an empty queue put 4072 in one block, which stops being the
        // write target, and the other 928 in a second block.
        if (write_block->write_count == block_data)
            write_block = nullptr;
    }
    return taken;
}

int vesk_data_queue::read_block(void *dest, int size) {
    unsigned char *out = static_cast<unsigned char *>(dest);
    int copied = 0;
    while (copied < size) {
        private_socket_queue_buffer *b = first;
        if (!b) {
            if (block_count != 0)
                library_code_notify(
                    "Error in vesk_data_queue::read_block(), null top buffer should be empty instead.", NOTIFY_SANITY,
                    SOURCE_VESK_SOCKET);
            break;
        }
        int ready = b->write_count - b->read_position;
        if (ready == 0 && b->next && b->write_count < block_data)
            library_code_notify(
                "Warning in vesk_data_queue::read_block(), top buffer empty in list of other buffers.", NOTIFY_SANITY,
                SOURCE_VESK_SOCKET);
        int step = size - copied < ready ? size - copied : ready;
        std::memcpy(out + copied, b->data + b->read_position, step);
        b->read_position += step;
        copied += step;
        // The request was met within this block, which keeps its remaining bytes.
        if (b->read_position < b->write_count)
            break;
        // A block not yet full is the last one and keeps taking writes.
        if (b->write_count < block_data)
            break;
        // A fully written block that has been read to its end is unlinked and returned to the
        // shared stack; having one fewer block leaves room, so full is cleared.
        first = b->next;
        release_buffer(b);
        block_count--;
        full = 0;
        if (!first && block_count != 0)
            library_code_notify("Warning in vesk_data_queue::read_block(), more buffers in list than expected.",
                                NOTIFY_SANITY, SOURCE_VESK_SOCKET);
    }
    return copied;
}

int vesk_data_queue::bytes_available() const {
    // A drained head with blocks behind it is reported and counted as zero bytes.
    if (first && first->read_position == first->write_count && first->next) {
        library_code_notify("Warning in vesk_data_queue::read_block(), top buffer empty in list of other buffers.",
                            NOTIFY_SANITY, SOURCE_VESK_SOCKET);
        return 0;
    }
    int total = 0;
    for (const private_socket_queue_buffer *b = first; b; b = b->next)
        total += b->write_count - b->read_position;
    return total;
}

int vesk_data_queue::get_remaining_space() const {
    // An unlimited queue (limit 0 or less) has no bound to report.
    if (block_limit <= 0)
        return -1;
    // Space is counted from written bytes, because read bytes in a block are never written again:
    // a limit of 2 with blocks holding 4072 and 100 bytes leaves 3972.
    int used = 0;
    for (const private_socket_queue_buffer *b = first; b; b = b->next)
        used += b->write_count;
    int remaining = block_limit * block_data - used;
    if (remaining < 0) {
        library_code_notify("Warning in vesk_data_queue::get_remaining_space(), negative available space?",
                            NOTIFY_SANITY, SOURCE_VESK_SOCKET);
        return 0;
    }
    return remaining;
}

int vesk_data_queue::is_empty() const {
    // A single drained block counts as empty; it stays allocated as the write block.
    return !first || (!first->next && first->read_position == first->write_count);
}

void vesk_data_queue::clear() {
    // Every block goes back to the shared stack; the destructor relies on this.
    while (first) {
        private_socket_queue_buffer *next = first->next;
        release_buffer(first);
        first = next;
    }
    // Without this reset the next append would write into a block that is now on the free stack.
    write_block = nullptr;
    block_count = 0;
    full = 0;
}
