// Bulk allocator behind the object pools.
#include "core/vesk_bulk_pool.h"

#include "core/library_code_notify.h"

#include <cstdlib>

namespace {

// Objects hold a link in their first word, so each slot is at least a
// pointer wide and aligned for both the link and the object.
size_t slot_size(const vesk_bulk_pool &pool, size_t *align_out) {
    // Slot alignment is the larger of the object's alignment and a pointer's, and the size is
    // rounded up to it; on a 64-bit target a 12-byte, 4-aligned object gets 8-aligned 16-byte
    // slots.
    size_t align = pool.object_align > alignof(void *) ? pool.object_align : alignof(void *);
    size_t size = pool.object_size < sizeof(void *) ? sizeof(void *) : pool.object_size;
    size = (size + align - 1) / align * align;
    *align_out = align;
    return size;
}

void *allocate_aligned(size_t align, size_t bytes) {
    // malloc already aligns for any fundamental alignment, so only stricter alignments take
    // aligned_alloc, whose size must be a multiple of the alignment.
    if (align <= alignof(std::max_align_t))
        return std::malloc(bytes);
    bytes = (bytes + align - 1) / align * align;
    return std::aligned_alloc(align, bytes);
}

} // namespace

void vesk_bulk_allocate(vesk_bulk_pool &pool) {
    size_t align;
    size_t size = slot_size(pool, &align);
    size_t count = pool.chunk_bytes / size;
    // An object larger than chunk_bytes still gets a chunk of one slot.
    if (count < 1)
        count = 1;
    library_code_notifyf(NOTIFY_INFO, SOURCE_VESK_BULK_ALLOCATE,
                         "Allocating %6d objects of size %6d (%9d bytes), type '%s'", static_cast<int>(count),
                         static_cast<int>(size), static_cast<int>(count * size), pool.type_name);
    char *chunk = static_cast<char *>(allocate_aligned(align, count * size));
    if (!chunk) {
        library_code_notifyf(NOTIFY_HARDFAIL, SOURCE_VESK_BULK_ALLOCATE,
                             "Error in vesk_bulk_allocate(), malloc failed for %6d objects of size %6d (%9d bytes), "
                             "type '%s'.  Trying single object.",
                             static_cast<int>(count), static_cast<int>(size), static_cast<int>(count * size),
                             pool.type_name);
        // Retries with a single slot before giving up.
        count = 1;
        chunk = static_cast<char *>(allocate_aligned(align, size));
        if (!chunk) {
            library_code_notifyf(NOTIFY_HARDFAIL, SOURCE_VESK_BULK_ALLOCATE,
                                 "Error in vesk_bulk_allocate(), malloc failed for %6d objects of size %6d (%9d "
                                 "bytes), type '%s'.  Failing and exiting.",
                                 1, static_cast<int>(size), static_cast<int>(size), pool.type_name);
            std::exit(1);
        }
    }
    // Link in address order, the last one onto whatever was free before.
    for (size_t i = 0; i < count; i++) {
        // The last slot links to the previous free list, so slots freed earlier stay reachable.
        void *next = i + 1 < count ? chunk + (i + 1) * size : pool.free_list;
        *reinterpret_cast<void **>(chunk + i * size) = next;
    }
    pool.free_list = chunk;
}

void *vesk_bulk_take(vesk_bulk_pool &pool) {
    // After the refill free_list is non-null, since vesk_bulk_allocate exits rather than return
    // without memory.
    if (!pool.free_list)
        vesk_bulk_allocate(pool);
    void *object = pool.free_list;
    // Pops the head, whose first word holds the next free slot.
    pool.free_list = *static_cast<void **>(object);
    return object;
}

// Pushing overwrites the object's first word, so the object must be out of use;
// vesk_typed_pool::destroy runs the destructor before calling this.
void vesk_bulk_give(vesk_bulk_pool &pool, void *object) {
    if (!object)
        return;
    *static_cast<void **>(object) = pool.free_list;
    pool.free_list = object;
}
