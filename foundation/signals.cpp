#include "foundation/signals.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

static_assert(sizeof(sig_atomic_t) == sizeof(int), "a noted signal's flag is a sig_atomic_t");
volatile int sig_any_noted = 0;  // some noted[] entry may be set
sig_section_state sig_state;

namespace {

int deferred_sig = 0;

sig_handler_fn handlers[NSIG];
volatile sig_atomic_t noted[NSIG];
int pipe_fds[2] = {-1, -1};

bool is_fault(int sig) { return sig == SIGSEGV || sig == SIGBUS || sig == SIGFPE || sig == SIGILL; }

// Ends a protected section: the signal deferred in it, if any, is handled now.
void end_section() {
    sig_state.held = false;
    if (sig_handler_fn h = sig_state.deferred) {
        sig_state.deferred = nullptr;
        h(deferred_sig);
    }
}

void open_pipe() {
    if (pipe_fds[0] >= 0) return;
    if (pipe2(pipe_fds, O_CLOEXEC | O_NONBLOCK) != 0) pipe_fds[0] = pipe_fds[1] = -1;
}

// The installed handler: notes the signal and nothing else. A fault cannot wait for a safe
// point (the instruction would fault again), so its handler runs here, after the section it
// interrupted has been ended as sig_release ends it.
void note(int sig) {
    if (is_fault(sig)) {
        end_section();
        sig_state.deliverable = true;
        if (sig_handler_fn h = handlers[sig]) h(sig);
        signal(sig, SIG_DFL);
        raise(sig);
        return;
    }
    noted[sig] = 1;
    sig_any_noted = 1;
    int saved = errno;
    if (pipe_fds[1] >= 0) {
        char b = static_cast<char>(sig);
        ssize_t r = write(pipe_fds[1], &b, 1);
        (void)r;
    }
    errno = saved;
}

}  // namespace

void sig_release_pending() {
    end_section();
    sig_dispatch();
    sig_state.deliverable = true;
}

void sig_clear_ready() { sig_state.deliverable = false; }
void sig_set_ready() { sig_state.deliverable = true; }
bool sig_ready() { return sig_state.deliverable; }
bool sig_held() { return sig_state.held; }

void sig_deliver(int sig, sig_handler_fn handler) {
    if (sig_state.held && !sig_state.deferred && sig != SIGSEGV) {
        sig_state.deferred = handler;
        deferred_sig = sig;
        return;
    }
    sig_release();
    if (handler) handler(sig);
}

int sig_catch(int sig, sig_handler_fn handler) {
    if (sig <= 0 || sig >= NSIG) return -1;
    open_pipe();
    handlers[sig] = handler;
    struct sigaction sa = {};
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sa.sa_handler = handler ? note : SIG_DFL;
    return sigaction(sig, &sa, nullptr);
}

int sig_dispatch() {
    // Every sig_release comes here: without a noted signal there is nothing to read or scan.
    if (!sig_any_noted) return 0;
    sig_any_noted = 0;
    if (pipe_fds[0] >= 0) {
        char buf[64];
        while (read(pipe_fds[0], buf, sizeof buf) > 0) {
        }
    }
    int count = 0;
    for (int sig = 1; sig < NSIG; ++sig) {
        if (!noted[sig]) continue;
        noted[sig] = 0;
        ++count;
        sig_deliver(sig, handlers[sig]);
    }
    return count;
}

int sig_pipe_fd() {
    open_pipe();
    return pipe_fds[0];
}
