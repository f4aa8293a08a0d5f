// Error codes, the error state, and the failures that operations raise internally.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

namespace tav {

// Codes of the error state; ErrNumber is kErrorBase plus the code.
enum ErrorCode : int32_t {
    kErrCancelled = 1000,
    kErrSearchFailed = 1001,
    kErrNoHost = 1002,
    kErrTimeOut = 1003,
    kErrCommandFailed = 1004,
    kErrUndefined = 1099,
};

constexpr int32_t kErrorBase = -2147221504;  // 0x80040000

// The message of a code, or nullptr for a code outside the table.
const char16_t* error_message(int32_t code);

struct ErrorState {
    int32_t ErrNumber = 0;
    std::u16string ErrSource;
    std::u16string ErrDescription;
    std::u16string ErrDetail;
};

// A known failure of an operation: the code and, where one is named, the detail.
struct OperationFailure {
    int32_t code;
    std::optional<std::u16string> detail;
};

// An inner operation of the same object failed and left its own error state.
struct InnerFailure {};

// An automation error handed to the script as a failing HRESULT with a description.
class AutomationError : public std::runtime_error {
public:
    AutomationError(int32_t hresult, std::u16string description)
        : std::runtime_error("automation error"), hresult_(hresult), description_(std::move(description)) {}
    int32_t hresult() const { return hresult_; }
    const std::u16string& description() const { return description_; }

private:
    int32_t hresult_;
    std::u16string description_;
};

// A member whose implementation is not in this build yet.
class NotAvailable : public AutomationError {
public:
    explicit NotAvailable(const std::u16string& member);
};

// The script-visible number and description of the exception in flight
// (call only inside a catch block). Never throws.
void describe_current_exception(int32_t& number, std::u16string& description) noexcept;

// "[VbErrNo." number "]" description.
std::u16string vb_error_detail(int32_t number, const std::u16string& description);

// Turns the exception in flight into an HRESULT and its description, for an entry point.
void exception_to_hresult(int32_t& hresult, std::u16string& description) noexcept;

}  // namespace tav
