/*
 * Parses pi to 28 decimal places and derives both angle factors from it by decimal division,
 * avoiding binary rounding.
 */
#include "automation/thread_state.h"
#include "core/decimal.h"

namespace tav {

void init_pi_constants(ThreadState& state) {
    state.pi = decimal_parse(u"3.1415926535897932384626433833");
    state.pi_by_180 = decimal_divide(state.pi, decimal_from_int(180));
    state.v180_by_pi = decimal_divide(decimal_from_int(180), state.pi);
}

}  // namespace tav
