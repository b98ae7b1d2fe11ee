// A growable array of plain records in its own anonymous mapping. Growth
// moves page tables (mremap) instead of copying, and pages are made present
// in 256 KB steps ahead of use, so appending millions of records costs
// neither copies nor one page fault per page, and no freed copies stay
// resident. Only for trivially copyable types.
#pragma once

#include <cstddef>
#include <cstring>
#include <sys/mman.h>
#include <type_traits>

template <class T> class vesk_mapped_array {
    static_assert(std::is_trivially_copyable<T>::value, "plain records only");

  public:
    vesk_mapped_array() = default;
    ~vesk_mapped_array() { release(); }
    vesk_mapped_array(const vesk_mapped_array &) = delete;
    vesk_mapped_array &operator=(const vesk_mapped_array &) = delete;
    vesk_mapped_array(vesk_mapped_array &&o) noexcept
        : items(o.items), count(o.count), capacity(o.capacity), populated(o.populated) {
        o.items = nullptr;
        o.count = o.capacity = o.populated = 0;
    }

    size_t size() const { return count; }
    bool empty() const { return count == 0; }
    T *data() { return items; }
    const T *data() const { return items; }
    T &operator[](size_t i) { return items[i]; }
    const T &operator[](size_t i) const { return items[i]; }
    T &back() { return items[count - 1]; }
    const T &back() const { return items[count - 1]; }
    // Bytes of the mapping that are present (resident or about to be).
    size_t resident_bytes() const { return populated; }

    // False only when the memory cannot be had; the array is then unchanged.
    bool push_back(const T &v) {
        if (count == capacity && !grow(count + 1))
            return false;
        items[count++] = v;
        if ((count + 64) * sizeof(T) >= populated)
            prefault();
        return true;
    }
    bool append(const T *v, size_t n) {
        if (count + n > capacity && !grow(count + n))
            return false;
        std::memcpy(static_cast<void *>(items + count), v, n * sizeof(T));
        count += n;
        prefault();
        return true;
    }
    void resize_down(size_t n) {
        if (n < count)
            count = n;
    }
    // Drops the first n records; the rest move to the front and the pages
    // behind them stay present for what is appended next.
    void erase_front(size_t n) {
        if (n >= count) {
            count = 0;
            return;
        }
        std::memmove(static_cast<void *>(items), items + n, (count - n) * sizeof(T));
        count -= n;
    }
    // Empties the array but keeps its pages for what follows: refilling
    // then costs no page faults (on virtual machines that trap on page
    // table updates even re-dirtying freed pages is slow).
    void clear() { count = 0; }

  private:
    static const size_t step = 256 * 1024;

    bool grow(size_t needed) {
        size_t bytes = capacity ? capacity * sizeof(T) : step;
        while (bytes < needed * sizeof(T))
            bytes *= 2;
        void *p;
        if (!items)
            p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        else
            p = mremap(items, capacity * sizeof(T), bytes, MREMAP_MAYMOVE);
        if (p == MAP_FAILED)
            return false;
        items = static_cast<T *>(p);
        capacity = bytes / sizeof(T);
        prefault();
        return true;
    }
    // Keeps the pages up to one step beyond the used part present.
    void prefault() {
        const size_t used = count * sizeof(T), limit = capacity * sizeof(T);
        if (used + sizeof(T) * 64 < populated)
            return;
        size_t to = (used / step + 2) * step;
        if (to > limit)
            to = limit;
        if (to > populated) {
#ifdef MADV_POPULATE_WRITE
            madvise(reinterpret_cast<char *>(items) + populated, to - populated, MADV_POPULATE_WRITE);
#endif
            populated = to;
        }
    }
    void release() {
        if (items)
            munmap(items, capacity * sizeof(T));
        items = nullptr;
        count = capacity = populated = 0;
    }

    T *items = nullptr;
    size_t count = 0, capacity = 0, populated = 0;
};
