// How long a message to the CAD application's windows may wait for its answer: the time
// left of the running operation's CommandTimeOut, so that a frozen host ends the
// operation as a time-out instead of holding the script.
#pragma once

#include <cstdint>

#include "automation/thread_state.h"

namespace tav {

// A limit that waits for ever.
inline constexpr uint32_t kNoMessageLimit = 0xFFFFFFFFu;
// Every message gets at least this long, so that a limit of 0 still lets a live host
// answer once, and one that is merely busy is not taken for gone.
inline constexpr uint32_t kMinimumMessageWait = 1000;

// The calling thread's bound for one operation: from construction, messages wait at most
// until now + limit_ms (no new bound for a negative limit), or until an earlier bound of an
// enclosing operation. The enclosing bound is back after destruction.
class HostBudget {
public:
    HostBudget(ThreadState& state, int32_t limit_ms);
    ~HostBudget();
    HostBudget(const HostBudget&) = delete;
    HostBudget& operator=(const HostBudget&) = delete;

private:
    ThreadState& state_;
    bool saved_set_;
    uint32_t saved_deadline_;
};

// The limit for the next message on this thread: kNoMessageLimit without a bound, else
// the time left, at least kMinimumMessageWait.
uint32_t message_limit(ThreadState& state);

}  // namespace tav
