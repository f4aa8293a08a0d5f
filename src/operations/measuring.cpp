// Distance, area, two points and a dragged rectangle.
#include <cmath>
#include <utility>

#include "automation/body.h"
#include "core/number_text.h"
#include "core/text.h"
#include "core/value_convert.h"
#include "operations/operation_shape.h"
#include "operations/output_capture.h"

namespace tav {

using operations::CaptureSpec;
using operations::check_input_text;
using operations::require;

namespace {

// Stands for an argument the caller left out, so that a result nobody needs can still be passed to
// a member that takes a RefArg.
RefArg omitted() {
    RefArg a;
    a.in = Value::missing();
    return a;
}

// "first|second": the part before the first "|" and the part after it.
std::pair<std::u16string, std::u16string> split_messages(const std::u16string& message) {
    // Only the first bar separates: "a|b|c" gives "a" and "b|c". Without a bar the second message
    // is empty.
    const auto bar = message.find(u'|');
    if (bar == std::u16string::npos) return {message, u""};
    return {message.substr(0, bar), message.substr(bar + 1)};
}

double number_of(RefArg& a) { return to_double(a.current()); }

}  // namespace

// Only describes the command; capture_output runs it and fills the results. The labels and the
// list of result arguments must keep the same order, since each number found is matched to its
// argument by position.
bool Body::acGetDist(const std::u16string& Message, const std::u16string& OptionString, RefArg& Length,
                     RefArg& AngleXY, RefArg& AngleFromXY, RefArg& DeltaX, RefArg& DeltaY, RefArg& DeltaZ,
                     RefArg& retInStrCancel, bool NoControlPrec) {
    CaptureSpec spec;
    spec.check_arguments = [&] { check_input_text(*this, "Message", Message); };
    // Lengths are printed with LUPREC decimals and angles with AUPREC, and this command reports
    // both.
    spec.precision = {u"LUPREC", u"AUPREC"};
    spec.message = Message;
    spec.no_control_prec = NoControlPrec;
    spec.command = u"_DIST " + OptionString;
    spec.delimiter = u"_DIST";
    // A history without the length label counts as cancelled even if no cancel marker was found,
    // because there would be nothing to read the results from.
    spec.cancelled = [](const std::u16string& text, bool marker) {
        return marker || text.find(u"長さ =") == std::u16string::npos;
    };
    // The history arrives narrowed, so the delta labels are in half-width katakana.
    spec.labels = [](const std::u16string&) {
        return std::u16string(u"長さ =|XY平面の角度 =|XY平面からの角度 =|ﾃﾞﾙﾀ X =|ﾃﾞﾙﾀ Y =|ﾃﾞﾙﾀ Z =");
    };
    const auto restore = [](const std::u16string& name, const std::u16string& v) { return name + u" " + v + u"^M"; };
    spec.restore_on_success = restore;
    spec.restore_on_failure = restore;
    spec.status_on_success = u"MODEMACRO .^M";
    spec.status_on_failure = u"MODEMACRO .^M";
    return operations::capture_output(*this, u"acGetDist", spec, retInStrCancel,
                                      {&Length, &AngleXY, &AngleFromXY, &DeltaX, &DeltaY, &DeltaZ});
}

// Works like acGetDist, but the labels depend on the text that comes back, and the settings are
// put back with different input after success and after failure.
bool Body::acGetArea(const std::u16string& Message, RefArg& retArea, RefArg& retLength, RefArg& retTotalArea,
                     RefArg& retInStrCancel, bool NoControlPrec) {
    CaptureSpec spec;
    spec.check_arguments = [&] { check_input_text(*this, "Message", Message); };
    spec.precision = {u"LUPREC"};
    spec.message = Message;
    spec.no_control_prec = NoControlPrec;
    spec.command = u"_AREA^M";
    spec.delimiter = u"_AREA";
    spec.cancelled = [](const std::u16string& text, bool marker) {
        return marker || text.find(u"面積 =") == std::u16string::npos;
    };
    // A total follows the perimeter only in the add and subtract modes.
    spec.labels = [](const std::u16string& text) {
        // The last occurrences are compared, as the history can hold several reports. A total
        // belongs to the final report only when it stands after the last perimeter; one before it
        // came with an earlier report.
        const auto total = text.rfind(u"総面積");
        const auto perimeter = text.rfind(u"周長");
        const bool with_total =
            total != std::u16string::npos && (perimeter == std::u16string::npos || total > perimeter);
        return std::u16string(with_total ? u"面積 =|周長 =|総面積 =" : u"面積 =|周長 =");
    };
    spec.restore_on_success = [](const std::u16string& name, const std::u16string& v) {
        return u"_SETVAR " + name + u"^M" + v + u"^M";
    };
    // The leading ^C^C ends a command that may still be running, which would otherwise take the
    // variable name as its own input.
    spec.restore_on_failure = [](const std::u16string& name, const std::u16string& v) {
        return u"^C^C" + name + u" " + v + u"^M";
    };
    spec.status_on_success = u"_SETVAR MODEMACRO^M.^M";
    spec.status_on_failure = u"^C^CMODEMACRO .^M";
    // Receives the numbers read, so their count shows which label list was used. With area 100 and
    // perimeter 40 there are two, and the total becomes 100; with three the total was read from
    // the text.
    std::vector<double> values;
    const bool ok = operations::capture_output(*this, u"acGetArea", spec, retInStrCancel,
                                               {&retArea, &retLength, &retTotalArea}, &values);
    // Without a total the area stands for it.
    if (values.size() == 2) retTotalArea.set(Value::real(values[0]));
    return ok;
}

// Combines acGetPoint for the first point with acGetDist from that point; the second point is the
// first plus the measured deltas.
bool Body::acGet2Point(const std::u16string& Message, const std::u16string& OptionString1,
                       const std::u16string& OptionString2, RefArg& retX1, RefArg& retY1, RefArg& retX2,
                       RefArg& retY2, RefArg& retInStrCancel, bool NoControlPrec) {
    // Set ahead of run_operation, so the caller finds false here even when a check fails before
    // any pick.
    retInStrCancel.set(Value::boolean(false));
    return run_operation(u"acGet2Point", [&] {
        // Both messages are checked before the first pick.
        check_input_text(*this, "Message", Message);
        require_connection();
        const auto [first, second] = split_messages(Message);
        RefArg x1, y1, no_z = omitted();
        require(acGetPoint(first, OptionString1, x1, y1, no_z, retInStrCancel, NoControlPrec));
        // The first point is handed out before the second pick, so it stays with the caller when
        // that pick is cancelled or fails.
        retX1.set(x1.out);
        retY1.set(y1.out);
        // The distance starts at the picked point; the user picks only the second one.
        const std::u16string from = Pt(number_of(x1), number_of(y1));
        // Only the X and Y deltas are wanted; dx and dy must stay in the fourth and fifth result
        // places of acGetDist.
        RefArg dx, dy, none1 = omitted(), none2 = omitted(), none3 = omitted(), none4 = omitted();
        require(acGetDist(second, from + OptionString2, none1, none2, none3, dx, dy, none4, retInStrCancel,
                          NoControlPrec));
        // A first point of 10,20 with deltas 5 and -3 gives 15,17.
        retX2.set(Value::real(number_of(x1) + number_of(dx)));
        retY2.set(Value::real(number_of(y1) + number_of(dy)));
    });
}

bool Body::acGetRect(const std::u16string& Message, const std::u16string& OptionString1,
                     const std::u16string& OptionString2, RefArg& X1, RefArg& Y1, RefArg& X2, RefArg& Y2,
                     int32_t OperationX, int32_t OperationY, RefArg& retInStrCancel, bool NoControlPrec) {
    // Saved settings, in the order they are put back; empty: nothing to put back.
    std::u16string luprec, cecolor, celtype, celweight;
    bool status_shown = false;
    // Named references, not a structured binding: the lambdas below capture them.
    const auto messages = split_messages(Message);
    const std::u16string& first = messages.first;
    const std::u16string& second = messages.second;

    auto work = [&] {
        require(CheckConnection(true));
        check_input_text(*this, "Message", Message);

        float tolerance = 0;
        if (!NoControlPrec || OperationX < 0 || OperationY < 0) {
            RefArg value;
            require(acGetVar(u"LUPREC", value, false));
            const std::u16string text = value.out.raw_text();
            // A text that is no number is a run-time error here.
            tolerance = static_cast<float>(std::pow(10.0, -to_double(Value::text(text))));
            if (!operations::precision_is_capture_value(text)) {
                luprec = text;
                require(acPostCommand(u"LUPREC 8^M"));
            }
        } else {
            require(acEscapeCommand());
        }

        // The rubber band is drawn, and erased again, in plain settings.
        for (std::u16string* saved : {&cecolor, &celtype, &celweight}) {
            RefArg value;
            const char16_t* name = saved == &cecolor ? u"CECOLOR" : saved == &celtype ? u"CELTYPE" : u"CELWEIGHT";
            require(acGetVar(name, value, false));
            *saved = value.out.raw_text();
        }
        require(acPostCommand(u"CECOLOR 7^M"));
        require(acPostCommand(u"CELTYPE CONTINUOUS^M"));
        require(acPostCommand(u"CELWEIGHT 0^M"));

        RefArg px, py, no_z = omitted();
        require(acGetPoint(first, OptionString1, px, py, no_z, retInStrCancel, false));
        float x1 = static_cast<float>(number_of(px)), y1 = static_cast<float>(number_of(py));

        if (!second.empty()) {
            status_shown = true;
            require(acPostCommand(u"MODEMACRO " + second + u"^M"));
        }

        float x2 = 0, y2 = 0;
        for (;;) {
            RefArg index = omitted();
            require(acSendCommand(u"RECTANGLE " + Pt(x1, y1) + OptionString2, u"", index, true));
            RefArg history;
            require(acGetHistory(history, u"RECTANGLE", retInStrCancel, false));
            const Value& marker = retInStrCancel.current();
            if (marker.kind() == Value::Kind::Bool && marker.raw_bool()) throw OperationFailure{kErrCancelled, {}};
            RefArg qx, qy, qz = omitted();
            require(acGetLastPoint(qx, qy, qz));
            x2 = static_cast<float>(number_of(qx));
            y2 = static_cast<float>(number_of(qy));
            // The rectangle was only the rubber band.
            require(acPostCommand(u"ERASE L  "));
            if (OperationX < 0 && std::fabs(x2 - x1) < tolerance) {
                acShowMessage(u"幅が0以上になるように指示して下さい。", 48, u"Tavolin");
            } else if (OperationY < 0 && std::fabs(y2 - y1) < tolerance) {
                acShowMessage(u"高さが0以上になるように指示して下さい。", 48, u"Tavolin");
            } else {
                break;
            }
        }

        const auto order = [](int32_t operation, float& a, float& b) {
            const int32_t how = operation < 0 ? -operation : operation;
            if ((how == 1 && a > b) || (how == 2 && a < b)) std::swap(a, b);
        };
        order(OperationX, x1, x2);
        order(OperationY, y1, y2);
        X1.set(Value::single(x1));
        Y1.set(Value::single(y1));
        X2.set(Value::single(x2));
        Y2.set(Value::single(y2));

        if (!luprec.empty()) require(acPostCommand(u"LUPREC " + luprec + u" "));
        if (!cecolor.empty()) require(acPostCommand(u"CECOLOR " + cecolor + u"^M"));
        if (!celtype.empty()) require(acPostCommand(u"CELTYPE " + celtype + u"^M"));
        if (!celweight.empty()) require(acPostCommand(u"CELWEIGHT " + celweight + u"^M"));
        // The second message leaves the status line as the other operations leave it.
        if (status_shown) require(acPostCommand(u"MODEMACRO .^M"));
    };
    auto restore = [&] {
        if (!luprec.empty()) PostRestoreCommand(u"LUPREC " + luprec + u" ");
        if (!cecolor.empty()) PostRestoreCommand(u"CECOLOR " + cecolor + u"^M");
        if (!celtype.empty()) PostRestoreCommand(u"CELTYPE " + celtype + u"^M");
        if (!celweight.empty()) PostRestoreCommand(u"CELWEIGHT " + celweight + u"^M");
        if (status_shown) PostRestoreCommand(u"^C^CMODEMACRO .^M");
    };
    return operations::run_with_restore(*this, u"acGetRect", work, restore);
}

}  // namespace tav
