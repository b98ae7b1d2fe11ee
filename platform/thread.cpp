// pthread start.
#include "platform/thread.h"

#include <cstdlib>
#include <cstring>
#include <pthread.h>

namespace {

// name holds 15 characters plus the terminator, the limit pthread_setname_np accepts on Linux.
struct thread_start {
    void (*function)(void *);
    void *argument;
    char name[16];
};

// Function and argument are copied out and the block is freed before the call, so the start record
// does not live as long as the thread.
void *run(void *raw) {
    thread_start *start = static_cast<thread_start *>(raw);
    if (start->name[0])
        pthread_setname_np(pthread_self(), start->name);
    void (*function)(void *) = start->function;
    void *argument = start->argument;
    std::free(start);
    function(argument);
    return nullptr;
}

} // namespace

int vesk_start_thread(const char *name, void (*function)(void *), void *argument) {
    if (!function)
        return 0;
    // calloc zeroes name, so copying at most size minus one always leaves a terminator. A null
    // name stays empty and the thread is not named.
    thread_start *start = static_cast<thread_start *>(std::calloc(1, sizeof(thread_start)));
    if (!start)
        return 0;
    start->function = function;
    start->argument = argument;
    if (name)
        std::strncpy(start->name, name, sizeof start->name - 1);
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    pthread_t id;
    int rc = pthread_create(&id, &attr, run, start);
    pthread_attr_destroy(&attr);
    // On success run owns start and frees it. On failure no thread will, so it is freed here.
    if (rc != 0) {
        std::free(start);
        return 0;
    }
    return 1;
}
