// Output capture, in the order of its steps.
#include "operations/output_capture.h"

#include "core/number_text.h"
#include "core/text.h"
#include "operations/operation_shape.h"

namespace tav::operations {

bool precision_is_capture_value(const std::u16string& saved) { return leading_number(saved) == kCapturePrecision; }

bool capture_output(Body& body, const char16_t* name, const CaptureSpec& spec, RefArg& retInStrCancel,
                    const std::vector<RefArg*>& outputs, std::vector<double>* values) {
    // The saved text of each precision variable; empty while it has not been read.
    std::vector<std::u16string> saved(spec.precision.size());
    retInStrCancel.set(Value::boolean(false));
    try {
        if (spec.check_arguments) spec.check_arguments();
    } catch (...) {
        record_current_failure(body);
        body.AddErrorSource(name);
        return false;
    }

    auto work = [&] {
        require(body.CheckConnection(true));

        // Precision: all variables are read first, then those not at 8 are raised.
        if (!spec.no_control_prec) {
            for (size_t i = 0; i < spec.precision.size(); ++i) {
                RefArg value;
                require(body.acGetVar(spec.precision[i], value, false));
                saved[i] = value.out.raw_text();
            }
            for (size_t i = 0; i < spec.precision.size(); ++i)
                if (!precision_is_capture_value(saved[i]))
                    require(body.acPostCommand(spec.precision[i] + u" 8^M"));
        } else {
            require(body.acEscapeCommand());
        }

        if (!spec.message.empty()) require(body.acPostCommand(u"MODEMACRO " + spec.message + u"^M"));

        // The command returns at the idle prompt: the user has picked or cancelled.
        RefArg index;
        index.in = Value::missing();
        require(body.acSendCommand(spec.command, u"", index, true));

        RefArg history;
        require(body.acGetHistory(history, spec.delimiter, retInStrCancel, false));
        const std::u16string text = history.out.raw_text();
        const Value& marker = retInStrCancel.current();
        const bool cancel_marker = marker.kind() == Value::Kind::Bool && marker.raw_bool();
        if (spec.cancelled && spec.cancelled(text, cancel_marker)) throw OperationFailure{kErrCancelled, {}};

        RefArg pieces;
        RefArg start;
        start.in = Value::missing();
        if (!body.SplitByDelimiterList(pieces, text, spec.labels(text), start)) {
            // The split's detail (which label is missing) stays under the cancel code.
            if (spec.missing_label_cancels) body.SetError(kErrCancelled);
            throw InnerFailure{};
        }
        std::vector<double> numbers;
        for (const Value& piece : pieces.out.raw_array().items) numbers.push_back(leading_number(piece.raw_text()));
        for (size_t i = 0; i < outputs.size() && i < numbers.size(); ++i)
            if (outputs[i]) outputs[i]->set(Value::real(numbers[i]));
        if (values) *values = numbers;

        if (!spec.no_control_prec)
            for (size_t i = 0; i < spec.precision.size(); ++i)
                if (!precision_is_capture_value(saved[i]))
                    require(body.acPostCommand(spec.restore_on_success(spec.precision[i], saved[i])));
        if (!spec.message.empty()) require(body.acPostCommand(spec.status_on_success));
    };

    auto restore = [&] {
        if (!spec.no_control_prec)
            for (size_t i = 0; i < spec.precision.size(); ++i)
                if (!saved[i].empty()) body.PostRestoreCommand(spec.restore_on_failure(spec.precision[i], saved[i]));
        // Also when the message had not been shown yet.
        if (!spec.message.empty()) body.PostRestoreCommand(spec.status_on_failure);
    };

    return run_with_restore(body, name, work, restore);
}

}  // namespace tav::operations
