/*
 * Keeps a per-thread deadline in ThreadState that nested operations can only tighten, and turns it
 * into a wait limit for each message.
 */
#include "command/host_budget.h"

#include "platform/platform.h"

namespace tav {

HostBudget::HostBudget(ThreadState& state, int32_t limit_ms)
    : state_(state), saved_set_(state.HostDeadlineSet), saved_deadline_(state.HostDeadline) {
    // A negative limit leaves an enclosing bound in force.
    if (limit_ms < 0) return;
    const uint32_t deadline = platform::clock().tick_count() + static_cast<uint32_t>(limit_ms);
    // An enclosing bound that ends earlier stays.
    if (state.HostDeadlineSet && platform::tick_reached(deadline, state.HostDeadline)) return;
    state.HostDeadlineSet = true;
    state.HostDeadline = deadline;
}

// Restores flag and deadline together, so nested budgets must end in reverse order.
HostBudget::~HostBudget() {
    state_.HostDeadlineSet = saved_set_;
    state_.HostDeadline = saved_deadline_;
}

uint32_t message_limit(ThreadState& state) {
    if (!state.HostDeadlineSet) return kNoMessageLimit;
    // The signed difference survives a tick wrap; a passed deadline turns negative and yields the
    // minimum.
    const int32_t left = static_cast<int32_t>(state.HostDeadline - platform::clock().tick_count());
    return left > static_cast<int32_t>(kMinimumMessageWait) ? static_cast<uint32_t>(left) : kMinimumMessageWait;
}

}  // namespace tav
