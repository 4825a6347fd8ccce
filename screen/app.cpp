#include "screen/app.h"

#include "platform/eventloop/eventloop.h"
#include "screen/keyq.h"

#include <mutex>

static std::mutex loop_mu;
static event_loop* current = nullptr;

static event_loop& builtin() {
    static poll_loop loop;
    static bool ready = false;
    if (!ready) {
        loop.set_timer0_handler(main_frame_timer0);
        ready = true;
    }
    return loop;
}

void set_app_loop(event_loop* loop) {
    std::lock_guard<std::mutex> lock(loop_mu);
    current = loop;
    if (loop) loop->set_timer0_handler(main_frame_timer0);
}

event_loop& app_loop() {
    std::lock_guard<std::mutex> lock(loop_mu);
    return current ? *current : builtin();
}

int app_pump() { return app_loop().pump(); }

void app_exit_instance() {}

void app_post(std::function<void()> event) {
    std::lock_guard<std::mutex> lock(loop_mu);
    (current ? *current : builtin()).post(std::move(event));
}
