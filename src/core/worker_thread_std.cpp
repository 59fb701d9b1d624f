// The worker thread on the host: a std::thread.
#include <thread>

#include "core/worker_thread.h"

namespace vantrel {

struct WorkerThread::State {
    std::thread thread;
};

WorkerThread::WorkerThread(std::function<void()> body) : state_(std::make_unique<State>()) {
    // The callable is moved into the thread, so nothing it captured stays with the owner.
    state_->thread = std::thread(std::move(body));
}

WorkerThread::~WorkerThread() { join(); }
WorkerThread::WorkerThread(WorkerThread&&) noexcept = default;

void WorkerThread::join() {
    // state_ is null after a move, join or detach, so a repeated call, the destructor's included,
    // does nothing.
    if (state_ && state_->thread.joinable()) state_->thread.join();
    state_.reset();
}

void WorkerThread::detach() {
    if (state_ && state_->thread.joinable()) state_->thread.detach();
    state_.reset();
}

}  // namespace vantrel
