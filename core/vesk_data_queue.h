// Byte FIFO made of fixed blocks of 4072 data bytes, with an optional limit
// on the number of blocks. Released blocks go to a process-wide free list and
// are reused, never freed.
#pragma once

#include <cstddef>

struct private_socket_queue_buffer {
    static const int data_size = 4072;
    int read_position;
    int write_count;
    private_socket_queue_buffer *next;
    unsigned char data[data_size];
};

class vesk_data_queue {
  public:
    vesk_data_queue() = default;
    ~vesk_data_queue() { clear(); }
    vesk_data_queue(const vesk_data_queue &) = delete;
    vesk_data_queue &operator=(const vesk_data_queue &) = delete;

    // 0 or less: unlimited.
    void set_block_limit(int limit) { block_limit = limit; }
    int get_block_limit() const { return block_limit; }

    // Both return the number of bytes taken; fewer than asked when the block
    // limit was reached (the full flag is then set).
    int append(const char *text);
    int append_bytes(const void *data, int n);
    int read_block(void *dest, int size);
    int bytes_available() const;
    // -1 when the queue is unlimited.
    int get_remaining_space() const;
    int is_empty() const;
    int is_full() const { return full; }
    int get_block_count() const { return block_count; }
    void clear();

  private:
    int start_new_block();

    private_socket_queue_buffer *first = nullptr;
    private_socket_queue_buffer *write_block = nullptr;
    int block_limit = 0;
    int block_count = 0;
    int full = 0;
};
