// The worker thread on Windows: CreateThread, joined by waiting on the
// thread's handle.
#include <windows.h>

#include <cstdlib>

#include "core/worker_thread.h"
#include "os/win32/unique_handle.h"

namespace vantrel {
namespace {

using Body = std::function<void()>;

// The thread owns its callable from here on and destroys it when it returns.
DWORD WINAPI runBody(void* param) {
    std::unique_ptr<Body> body(static_cast<Body*>(param));
    (*body)();
    return 0;
}

}  // namespace

struct WorkerThread::State {
    win32::Handle thread;
};

WorkerThread::WorkerThread(std::function<void()> body) : state_(std::make_unique<State>()) {
    auto owned = std::make_unique<Body>(std::move(body));
    state_->thread = win32::Handle(::CreateThread(nullptr, 0, runBody, owned.get(), 0, nullptr));
    if (!state_->thread) std::abort();
    owned.release();  // runBody has it
}

WorkerThread::~WorkerThread() { join(); }
WorkerThread::WorkerThread(WorkerThread&&) noexcept = default;

void WorkerThread::join() {
    if (state_) ::WaitForSingleObject(state_->thread.get(), INFINITE);
    state_.reset();
}

void WorkerThread::detach() { state_.reset(); }  // closing the handle leaves the thread running

}  // namespace vantrel
