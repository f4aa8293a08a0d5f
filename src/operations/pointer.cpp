// Pointer tracking: the pointer over the drawing view mapped to drawing coordinates.
#include "automation/body.h"
#include "core/text.h"
#include "core/value_convert.h"
#include "operations/operation_shape.h"
#include "operations/pointer_link.h"
#include "platform/platform.h"

namespace tav {

using operations::require;

namespace {

[[noreturn]] void division_by_zero() { throw ScriptError(11, "0 で除算しました。"); }

// Floating-point division by zero would give an infinity or NaN instead of throwing, so a client
// area without width or height has to be caught here.
double divide(double a, double b) {
    if (b == 0) division_by_zero();
    return a / b;
}

// The window under the pointer and the pointer's screen position.
uintptr_t window_under_pointer(int32_t& x, int32_t& y) {
    // Gives both coordinates a value even when the cursor position cannot be read.
    x = y = 0;
    if (!platform::input().cursor_pos(x, y)) return 0;
    return pointer_link::window_from_point(x, y);
}

}  // namespace

bool Body::acStartMousePos() {
    int32_t x, y;
    const uintptr_t window = window_under_pointer(x, y);
    // A failed start keeps the mapping of the last successful one.
    const PointerViewState before = pointer_view;
    // Set before the recalculation, which measures the window stored here. With no window under
    // the pointer this is 0, client_size fails and the old mapping comes back.
    pointer_view.view_window = window;
    if (!acRecalcMousePos()) {
        pointer_view = before;
        AddErrorSource(u"acStartMousePos");
        return false;
    }
    ClearError();
    return true;
}

bool Body::acRecalcMousePos() {
    return run_operation(u"acRecalcMousePos", [&] {
        // Works on a copy that is stored as the last step, so a failure halfway never leaves a
        // mapping mixed from old and new values.
        PointerViewState view = pointer_view;
        RefArg size;
        require(acGetVar(u"VIEWSIZE", size, false));
        view.view_height = to_double(Value::text(size.out.raw_text()));
        RefArg centre;
        require(acGetVar(u"VIEWCTR", centre, false));
        // VIEWCTR is a comma-separated point; X and Y are needed, and a further coordinate is
        // ignored.
        const std::vector<std::u16string> parts = split_text(centre.out.raw_text(), u',');
        if (parts.size() < 2) throw_subscript_out_of_range();
        view.centre_x = to_double(Value::text(parts[0]));
        view.centre_y = to_double(Value::text(parts[1]));
        int32_t width = 0, height = 0;
        if (!pointer_link::client_size(view.view_window, width, height)) throw_invalid_argument();
        view.client_width = width;
        view.client_height = height;
        // The view has the proportions of the client area: VIEWSIZE 100 in a client area of 400 by
        // 200 pixels gives a width of 400 * 100 / 200 = 200.
        view.view_width = divide(view.client_width * view.view_height, view.client_height);
        pointer_view = view;
    });
}

bool Body::acGetMousePos(RefArg& retX, RefArg& retY) {
    try {
        int32_t x, y;
        const uintptr_t window = window_under_pointer(x, y);
        // Outside the view there is no position, and no failure to report.
        if (window == 0 || window != pointer_view.view_window) return false;
        if (!pointer_link::screen_to_client(window, x, y)) throw_invalid_argument();
        const PointerViewState& v = pointer_view;
        const double px = x, py = y;
        // Scales pixels to drawing units, then shifts by the view's left edge. With width 200, 400
        // pixels and centre X 50, pixel 100 gives 0.5 * 100 + (50 - 100) = 0.
        const double rx = divide(v.view_width, v.client_width) * px + (v.centre_x - v.view_width / 2);
        // Client Y grows downwards and drawing Y upwards, hence the subtraction. With height 100,
        // 200 pixels and centre Y 50, pixel 50 gives 100 - 25 + 0 = 75.
        const double ry = v.view_height - divide(v.view_height, v.client_height) * py + (v.centre_y - v.view_height / 2);
        retX.set(Value::real(rx));
        retY.set(Value::real(ry));
        ClearError();
        return true;
    } catch (...) {
        fail_current(u"acGetMousePos");
        return false;
    }
}

}  // namespace tav
