// Output capture: runs an inquiry command of the CAD application and reads the numbers it
// printed back out of the history, with the display precision raised to 8 places for the
// run and the status-line message shown meanwhile. Every temporary setting is put back on
// success and on failure.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "automation/body.h"

namespace tav::operations {

// The precision that output capture sets; a saved value already at it is left alone.
inline constexpr double kCapturePrecision = 8;

// True when a saved precision text reads as 8 (its leading-number value).
bool precision_is_capture_value(const std::u16string& saved);

struct CaptureSpec {
    // Checks the arguments before anything else; a failure posts no restore text.
    std::function<void()> check_arguments;
    // Precision variables, read in this order and then raised ("LUPREC", "AUPREC").
    std::vector<std::u16string> precision;
    // Shown with "MODEMACRO " & message & "^M"; empty: the status line is not touched.
    std::u16string message;
    // True: no precision variable is read or written; acEscapeCommand runs instead.
    bool no_control_prec = false;
    // Posted with acSendCommand, which returns at the idle prompt.
    std::u16string command;
    // The history is read after the last occurrence of this text (the command's echo).
    std::u16string delimiter;
    // True when the user cancelled, from the text read and the cancel-marker flag; none: no test.
    std::function<bool(const std::u16string& text, bool cancel_marker)> cancelled;
    // The label list for SplitByDelimiterList ("X =|Y =|Z ="), chosen from the text read.
    std::function<std::u16string(const std::u16string& text)> labels;
    // True: a missing label counts as a cancel (code 1000, the split's detail kept).
    bool missing_label_cancels = false;
    // Restore text of one precision variable from its name and saved text.
    std::function<std::u16string(const std::u16string& name, const std::u16string& saved)> restore_on_success;
    std::function<std::u16string(const std::u16string& name, const std::u16string& saved)> restore_on_failure;
    // Restore texts of the status line, posted when a message was given.
    std::u16string status_on_success;
    std::u16string status_on_failure;
};

// Runs output capture as operation `name` (the name it puts in front of the trail).
// `retInStrCancel` is set to false first and then by acGetHistory. Each piece cut at the
// labels is read by its leading-number value into `values` and, as a double, into the
// output of the same index (null: not wanted). Returns the operation's result.
bool capture_output(Body& body, const char16_t* name, const CaptureSpec& spec, RefArg& retInStrCancel,
                    const std::vector<RefArg*>& outputs, std::vector<double>* values = nullptr);

}  // namespace tav::operations
