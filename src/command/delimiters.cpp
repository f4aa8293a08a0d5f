// Cutting texts at delimiter lists, and the cancel-marker test.
#include "automation/body.h"
#include "command/command_members.h"
#include "command/command_text.h"
#include "core/pattern.h"
#include "core/value_convert.h"

namespace tav {

bool detail::split_by_delimiter_list(Body& body, RefArg& retArray, std::u16string_view expression,
                                     std::u16string_view delimiter_list, std::size_t& start) {
    start = 0;
    return body.run_operation(u"SplitByDelimiterList", [&] {
        DelimiterSplit split = tav::split_by_delimiter_list(expression, delimiter_list);
        // An empty list has no bounds to size the result with.
        if (split.status == DelimiterSplit::Status::NoDelimiters) throw_subscript_out_of_range();
        std::vector<Value> items;
        items.reserve(split.pieces.size());
        if (!split.ok()) {
            items.resize(split.pieces.size());
            retArray.set(Value::list(std::move(items)));
            throw OperationFailure{kErrCommandFailed, split.detail()};
        }
        for (std::u16string& piece : split.pieces) items.push_back(Value::text(std::move(piece)));
        retArray.set(Value::list(std::move(items)));
        start = split.start;
    });
}

bool Body::SplitByDelimiterList(RefArg& retArray, const std::u16string& Expression,
                                const std::u16string& DelimiterList, RefArg& retStart) {
    std::size_t start = 0;
    const bool ok = detail::split_by_delimiter_list(*this, retArray, Expression, DelimiterList, start);
    // A 16-bit position as scripts expect; a longer text keeps its position in 32 bits.
    retStart.set(start <= 32767 ? Value::int16(static_cast<int16_t>(start))
                                : Value::int32(static_cast<int32_t>(start)));
    return ok;
}

bool Body::InStrCancel(const std::u16string& TargetString) {
    return TargetString.find(kCancelMarker) != std::u16string::npos;
}

}  // namespace tav
