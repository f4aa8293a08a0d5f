/*
 * Gives each thread its own replaceable set of services, and pairs sleeping with message
 * processing.
 */
#include "platform.h"

namespace tav::platform {

Services& services() {
    thread_local Services current = system_services();
    return current;
}

void sleep_and_pump(uint32_t ms) {
    clock().sleep(ms);
    clock().process_messages();
}

}  // namespace tav::platform
