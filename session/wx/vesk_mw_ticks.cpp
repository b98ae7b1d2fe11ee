// The main window's tick timer under the tick scheduler.
#include "session/wx/vesk_mw_ticks.h"

#include "core/main_loop.h"
#include "core/vesk_time.h"

#include <wx/app.h>

vesk_mw_tick_port::vesk_mw_tick_port(wxTimer &given_timer, std::function<void()> given_run_tick)
    : timer(given_timer), run_tick(std::move(given_run_tick)) {
    wxEvtHandler::AddFilter(this);
}

vesk_mw_tick_port::~vesk_mw_tick_port() {
    wxEvtHandler::RemoveFilter(this);
    drop_watches();
}

void vesk_mw_tick_port::drop_watches() { watches.clear(); }

void vesk_mw_tick_port::tick_every_period() {
    drop_watches();
    if (!periodic || !timer.IsRunning())
        timer.Start(tick_scheduler::period_ms);
    periodic = true;
}

void vesk_mw_tick_port::sleep(int64_t delay_ms, const std::vector<int> &descriptors) {
    periodic = false;
    timer.StartOnce(static_cast<int>(delay_ms < 1 ? 1 : delay_ms));
    drop_watches();
    for (int fd : descriptors) {
        wxEventLoopSource *source = wxEventLoopBase::AddSourceForFD(fd, this,
                                                                    wxEVENT_SOURCE_INPUT | wxEVENT_SOURCE_EXCEPTION);
        if (source)
            watches.emplace_back(source);
    }
}

void vesk_mw_tick_port::end_sleep() {
    tick_scheduler &scheduler = main_tick_scheduler();
    if (scheduler.is_sleeping())
        main_loop_resume_after_sleep(scheduler.woken(vesk_time_ms()));
}

void vesk_mw_tick_port::timer_fired() {
    end_sleep();
    run_tick();
}

// A socket has bytes (or closed), or wake() was called: the tick runs now
// rather than at the end of the sleep.
void vesk_mw_tick_port::descriptor_ready() {
    if (!main_tick_scheduler().is_sleeping())
        return;
    timer.Stop();
    end_sleep();
    run_tick();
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
    ticks = std::make_unique<vesk_mw_tick_port>(tick_timer, [this] { run_tick(); });
    tick_scheduler &scheduler = main_tick_scheduler();
    tick_source_id = scheduler.add_source(tick_source{session_has_work, session_due_ms, nullptr, session.get()});
    speech_source_id = scheduler.add_source(tick_source{nullptr, speech_due_ms, nullptr, this});
    platform_set_shutdown_wake(main_tick_wake);
    scheduler.set_port(ticks.get());
}

// The port stays alive until the window goes: this may run inside a tick.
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
