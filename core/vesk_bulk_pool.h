// Per-type object pools fed in chunks by vesk_bulk_allocate. Chunks are never
// given back; releasing an object pushes it on the pool's free list. Pools are
// not locked: each is used from one thread (the GUI thread).
#pragma once

#include <cstddef>
#include <new>

struct vesk_bulk_pool {
    void *free_list;       // objects are linked through their first word
    const char *type_name; // used in reports
    size_t object_size;
    size_t chunk_bytes;
    size_t object_align;
};

// Adds one chunk to the pool. When memory cannot be had even for a single
// object the process ends with exit code 1 after reporting.
void vesk_bulk_allocate(vesk_bulk_pool &pool);

// Raw storage for one object; refills the pool when it is empty.
void *vesk_bulk_take(vesk_bulk_pool &pool);
void vesk_bulk_give(vesk_bulk_pool &pool, void *object);

// A pool for type T, sized with sizeof and aligned for T. Define one static
// instance beside each pooled type, e.g.
//   vesk_typed_pool<vesk_socket_buffer> socket_buffer_pool("vesk_socket_buffer", 65536);
template <typename T> class vesk_typed_pool {
  public:
    constexpr vesk_typed_pool(const char *type_name, size_t chunk_bytes)
        : pool{nullptr, type_name, sizeof(T), chunk_bytes, alignof(T)} {}

    template <typename... Args> T *create(Args &&...args) {
        void *raw = vesk_bulk_take(pool);
        return raw ? new (raw) T(static_cast<Args &&>(args)...) : nullptr;
    }
    void destroy(T *object) {
        if (!object)
            return;
        object->~T();
        vesk_bulk_give(pool, object);
    }
    vesk_bulk_pool &raw() { return pool; }

  private:
    vesk_bulk_pool pool;
};

// Chunk sizes of the program's pools (tuning values). The pools themselves are
// defined beside their types: the pointer queue's in core, the others in the
// layers that own the types.
enum vesk_pool_chunk_bytes {
    VESK_POOL_CHUNK_POINTER_QUEUE = 4096,
    VESK_POOL_CHUNK_CHANNEL_INTERFACE_NODE = 1024,
    VESK_POOL_CHUNK_SOCKET_BUFFER = 65536,
    VESK_POOL_CHUNK_TEXTCTRL_CHUNK = 262144,
    VESK_POOL_CHUNK_EXTRA_DESC = 65536,
};
