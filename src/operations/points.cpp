// Point input: the user picks a point for the ID command, or the last point is read.
#include "automation/body.h"
#include "core/number_text.h"
#include "operations/operation_shape.h"
#include "operations/output_capture.h"

namespace tav {

using operations::CaptureSpec;
using operations::require;

bool Body::acGetPoint(const std::u16string& Message, const std::u16string& OptionString, RefArg& retX,
                      RefArg& retY, RefArg& retZ, RefArg& retInStrCancel, bool NoControlPrec) {
    CaptureSpec spec;
    // The message is typed into MODEMACRO, where a line break would end the input early and run
    // the rest as a command.
    spec.check_arguments = [&] { operations::check_input_text(*this, "Message", Message); };
    spec.precision = {u"LUPREC"};
    spec.message = Message;
    spec.no_control_prec = NoControlPrec;
    spec.command = u"_ID " + OptionString;
    spec.delimiter = u"_ID";
    // Each label starts one piece, in the order of the outputs: "X = 1.5 Y = 2 Z = 0" fills retX
    // with 1.5, retY with 2 and retZ with 0.
    spec.labels = [](const std::u16string&) { return std::u16string(u"X =|Y =|Z ="); };
    // Without the labels the user pressed Escape instead of picking.
    spec.missing_label_cancels = true;
    spec.restore_on_success = [](const std::u16string& name, const std::u16string& v) { return name + u" " + v + u"^M"; };
    // After a failure a command may still be waiting for input, so ^C^C comes first; a saved "4"
    // becomes "^C^CLUPREC 4^M".
    spec.restore_on_failure = [](const std::u16string& name, const std::u16string& v) {
        return u"^C^C" + name + u" " + v + u"^M";
    };
    // A single "." sets the MODEMACRO string to empty.
    spec.status_on_success = u"MODEMACRO .^M";
    spec.status_on_failure = u"^C^CMODEMACRO .^M";
    return operations::capture_output(*this, u"acGetPoint", spec, retInStrCancel, {&retX, &retY, &retZ});
}

bool Body::acGetLastPoint(RefArg& retX, RefArg& retY, RefArg& retZ) {
    // Shared by both lambdas: it stays empty until LUPREC has been read, and restore then posts
    // nothing.
    std::u16string saved;
    auto work = [&] {
        require(CheckConnection(true));
        RefArg value;
        require(acGetVar(u"LUPREC", value, false));
        saved = value.out.raw_text();
        // Remembered so that a precision already at 8 is neither raised nor set back on success.
        const bool raise = !operations::precision_is_capture_value(saved);
        if (raise) require(acPostCommand(u"LUPREC 8^M"));
        // "@" answers the point request with the application's last point.
        RefArg index;
        index.in = Value::missing();
        require(acSendCommand(u"_ID @ ", u"", index, true));
        RefArg pieces;
        RefArg no_cancel;
        no_cancel.in = Value::missing();
        // The pieces follow the labels in order, so item 0 is the text between the _ID echo and "X
        // =", and the coordinates are items 1 to 3.
        require(acGetHistory(pieces, u"_ID|X =|Y =|Z =", no_cancel, false));
        const auto& items = pieces.out.raw_array().items;
        // at() throws when a piece is missing, which takes the failure exit and restores LUPREC. X
        // may already be set when reading Y or Z fails.
        retX.set(Value::real(leading_number(items.at(1).raw_text())));
        retY.set(Value::real(leading_number(items.at(2).raw_text())));
        retZ.set(Value::real(leading_number(items.at(3).raw_text())));
        // Its outcome does not count: the point has been read.
        if (raise) acSetVar(u"LUPREC", saved);
    };
    auto restore = [&] {
        // Here the variable name and its value answer _SETVAR's two prompts, each ended by its own
        // Enter.
        if (!saved.empty()) PostRestoreCommand(u"_SETVAR LUPREC^M" + saved + u"^M");
    };
    return operations::run_with_restore(*this, u"acGetLastPoint", work, restore);
}

}  // namespace tav
