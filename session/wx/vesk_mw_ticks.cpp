// The main window's tick on a source of the toolkit's GLib loop.
#include "session/wx/vesk_mw_ticks.h"

#include "core/main_loop.h"
#include "core/vesk_time.h"

#include <wx/app.h>
#include <wx/timer.h>

#include <glib.h>
#include <sys/epoll.h>
#include <unistd.h>

#include <algorithm>

namespace {

const gushort ready_events = G_IO_IN | G_IO_PRI | G_IO_ERR | G_IO_HUP | G_IO_NVAL;
const int64_t period_us = tick_scheduler::period_ms * G_TIME_SPAN_MILLISECOND;

struct port_source {
    GSource base;
    vesk_mw_tick_port *port;
};

vesk_mw_tick_port *port_of(GSource *source) { return reinterpret_cast<port_source *>(source)->port; }

gboolean source_prepare(GSource *source, gint *timeout_ms) {
    return port_of(source)->ready_before_poll(g_source_get_time(source), timeout_ms);
}

gboolean source_check(GSource *source) { return port_of(source)->ready_after_poll(g_get_monotonic_time()); }

gboolean source_dispatch(GSource *source, GSourceFunc, gpointer) {
    port_of(source)->source_ready();
    return G_SOURCE_CONTINUE;
}

GSourceFuncs tick_source_functions = {source_prepare, source_check, source_dispatch, nullptr, nullptr, nullptr};

} // namespace

// The source answers the loop from its own due time and one poll record
// that never changes but for its events, instead of a GLib ready time and
// descriptor watches, which signal the loop's wake-up descriptor at every
// change: more system calls and one more pass of the loop at every sleep.
vesk_mw_tick_port::vesk_mw_tick_port(std::function<void()> given_run_tick) : run_tick(std::move(given_run_tick)) {
    source = g_source_new(&tick_source_functions, sizeof(port_source));
    reinterpret_cast<port_source *>(source)->port = this;
    g_source_set_name(source, "palvent tick");
    // The loop would otherwise block the source around each dispatch by
    // taking its poll records out and putting them back, signalling its
    // wake-up descriptor each time; the port keeps a tick from running
    // inside itself (a nested loop of a modal dialog) on its own.
    g_source_set_can_recurse(source, TRUE);
    epoll_descriptor = epoll_create1(EPOLL_CLOEXEC);
    epoll_watch = std::make_unique<GPollFD>(GPollFD{epoll_descriptor, 0, 0});
    if (epoll_descriptor >= 0)
        g_source_add_poll(source, epoll_watch.get());
    g_source_attach(source, nullptr);
    wxEvtHandler::AddFilter(this);
}

vesk_mw_tick_port::~vesk_mw_tick_port() {
    wxEvtHandler::RemoveFilter(this);
    stop();
}

// The poll record stays until the source is gone: the loop holds it.
void vesk_mw_tick_port::stop() {
    if (!source)
        return;
    g_source_destroy(source);
    g_source_unref(source);
    source = nullptr;
    if (epoll_descriptor >= 0)
        close(epoll_descriptor);
    epoll_descriptor = -1;
    due_us = -1;
}

void vesk_mw_tick_port::tick_every_period() {
    pause_watches();
    if (!periodic)
        due_us = g_get_monotonic_time() + period_us;
    periodic = true;
}

void vesk_mw_tick_port::sleep(int64_t delay_ms, const std::vector<int> &descriptors) {
    periodic = false;
    due_us = g_get_monotonic_time() + (delay_ms < 1 ? 1 : delay_ms) * G_TIME_SPAN_MILLISECOND;
    watch_descriptors(descriptors);
}

bool vesk_mw_tick_port::ready_before_poll(int64_t now_us, int *timeout_ms) const {
    if (due_us < 0 || in_tick) {
        *timeout_ms = -1;
        return false;
    }
    if (now_us >= due_us) {
        *timeout_ms = 0;
        return true;
    }
    *timeout_ms = static_cast<int>((due_us - now_us + G_TIME_SPAN_MILLISECOND - 1) / G_TIME_SPAN_MILLISECOND);
    return false;
}

bool vesk_mw_tick_port::ready_after_poll(int64_t now_us) const {
    if (in_tick)
        return false;
    return (due_us >= 0 && now_us >= due_us) || any_descriptor_ready();
}

// Every watched descriptor is added again at each sleep: a socket closed
// and another opened under the same number is a new entry of the set.
void vesk_mw_tick_port::watch_descriptors(const std::vector<int> &descriptors) {
    if (epoll_descriptor < 0)
        return;
    for (int descriptor : watched)
        if (std::find(descriptors.begin(), descriptors.end(), descriptor) == descriptors.end())
            epoll_ctl(epoll_descriptor, EPOLL_CTL_DEL, descriptor, nullptr); // fails when closed already
    for (int descriptor : descriptors) {
        epoll_event wanted{};
        wanted.events = EPOLLIN | EPOLLPRI;
        wanted.data.fd = descriptor;
        epoll_ctl(epoll_descriptor, EPOLL_CTL_ADD, descriptor, &wanted); // EEXIST when still there
    }
    watched = descriptors;
    epoll_watch->events = G_IO_IN;
    epoll_watch->revents = 0;
}

void vesk_mw_tick_port::pause_watches() {
    epoll_watch->events = 0;
    epoll_watch->revents = 0;
}

bool vesk_mw_tick_port::any_descriptor_ready() const {
    return epoll_watch->events != 0 && (epoll_watch->revents & ready_events) != 0;
}

void vesk_mw_tick_port::end_sleep() {
    tick_scheduler &scheduler = main_tick_scheduler();
    if (scheduler.is_sleeping())
        main_loop_resume_after_sleep(scheduler.woken(vesk_time_ms()));
}

// wx runs its idle pass over every window after each of its timers; the
// periodic tick and a sleep ended by a socket or by wake() keep that pass
// (deferred deletes, tab order and focus changes wait for it). The sleeping
// loop's timed wake-ups (the once-a-second pulse) skip it: they bring no
// toolkit work, and the pass is a large part of an idle client's CPU.
void vesk_mw_tick_port::source_ready() {
    if (!source || in_tick)
        return;
    bool toolkit_idle_pass = true;
    if (main_tick_scheduler().is_sleeping()) {
        toolkit_idle_pass = any_descriptor_ready();
        end_sleep();
    } else {
        due_us = g_source_get_time(source) + period_us;
    }
    in_tick = true;
    run_tick();
    in_tick = false;
    if (toolkit_idle_pass && wxTheApp)
        wxTheApp->WakeUpIdle();
}

int vesk_mw_tick_port::FilterEvent(wxEvent &event) {
    const wxEventType type = event.GetEventType();
    // The toolkit's own housekeeping and the timers are no player input.
    if (type == wxEVT_TIMER || type == wxEVT_PAINT || type == wxEVT_NC_PAINT || type == wxEVT_ERASE_BACKGROUND ||
        type == wxEVT_IDLE || type == wxEVT_UPDATE_UI || type == wxEVT_MOTION || type == wxEVT_SET_CURSOR ||
        type == wxEVT_ENTER_WINDOW || type == wxEVT_LEAVE_WINDOW)
        return Event_Skip;
    main_tick_wake();
    return Event_Skip;
}

// --- the main window's side ---------------------------------------------

#include "platform/signals.h"
#include "session/speech_policy.h"
#include "session/wx/vesk_mw.h"

namespace {

bool session_has_work(void *session) { return static_cast<main_window_logic *>(session)->has_tick_work(); }
// The next reconnect attempt: the sleeping loop wakes for it.
int64_t session_due_ms(void *session) {
    const int64_t due = static_cast<main_window_logic *>(session)->reconnect_due_ms();
    return due < 0 ? tick_never : due;
}

} // namespace

void vesk_mw::start_ticks() {
    ticks = std::make_unique<vesk_mw_tick_port>([this] { run_tick(); });
    tick_scheduler &scheduler = main_tick_scheduler();
    tick_source_id = scheduler.add_source(tick_source{session_has_work, session_due_ms, nullptr, session.get()});
    speech_source_id = scheduler.add_source(tick_source{nullptr, speech_due_ms, nullptr, this});
    platform_set_shutdown_wake(main_tick_wake);
    scheduler.set_port(ticks.get());
}

// The port stays alive until the window goes: this may run inside a tick.
void vesk_mw::tick_source_ready() {
    if (ticks)
        ticks->source_ready();
}

void vesk_mw::stop_ticks() {
    if (!tick_source_id)
        return;
    tick_scheduler &scheduler = main_tick_scheduler();
    scheduler.set_port(nullptr);
    scheduler.remove_source(tick_source_id);
    scheduler.remove_source(speech_source_id);
    tick_source_id = speech_source_id = 0;
    platform_set_shutdown_wake(nullptr);
}

int64_t vesk_mw::speech_due_ms(void *window) {
    const vesk_mw *self = static_cast<vesk_mw *>(window);
    const int64_t due = self->speech ? self->speech->next_due_ms() : -1;
    return due < 0 ? tick_never : due;
}

void vesk_mw::run_tick() {
    // SIGTERM and SIGINT take the orderly way out.
    if (platform_take_shutdown_request() && session->shutdown_countdown() == 0)
        session->system_shutdown_handler();
    session->on_timer();
    session_log_tick();
    speech_tick();
    main_tick_scheduler().tick_done(vesk_time_ms());
}
