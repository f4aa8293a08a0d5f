#include "automation/thread_state.h"

#if __has_include("core/decimal.h")
#include "core/decimal.h"
#define TAV_HAVE_DECIMAL 1
#endif

namespace tav {

void init_pi_constants(ThreadState& state) {
#ifdef TAV_HAVE_DECIMAL
    state.pi = decimal_parse(u"3.1415926535897932384626433833");
    state.pi_by_180 = decimal_divide(state.pi, decimal_from_int(180));
    state.v180_by_pi = decimal_divide(decimal_from_int(180), state.pi);
#else
    state.pi = {1703060790u, 798325178935697193ull, 28, false};
    state.pi_by_180 = {9461448u, 15376721867974269109ull, 28, false};
    state.v180_by_pi = {3106010431u, 2153020693169248318ull, 27, false};
#endif
}

}  // namespace tav
