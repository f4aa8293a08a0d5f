/*
 * Reads script text in two ways: as its leading number, or as a conversion code checked and split
 * into a plan. Unusable input shows in the return value: Empty for an out-of-range number, no plan
 * for a refused code.
 */
#include "util/conversions.h"

#include "core/number_text.h"
#include "core/value_convert.h"

namespace tav {
namespace conversions {
namespace {

constexpr int32_t kCase = 1 | 2;
constexpr int32_t kWide = 4, kNarrow = 8;
constexpr int32_t kKatakana = 16, kHiragana = 32;
constexpr int32_t kUnicode = 64, kFromUnicode = 128;
constexpr int32_t kAll = kCase | kWide | kNarrow | kKatakana | kHiragana | kUnicode | kFromUnicode;

bool both(int32_t code, int32_t a, int32_t b) { return (code & a) != 0 && (code & b) != 0; }

}  // namespace

Value vbVal(const std::u16string& ValString) {
    const std::optional<double> v = leading_number_checked(ValString);
    if (!v) return Value();
    return Value::real(*v == 0 ? 0.0 : *v);  // no negative zero
}

std::optional<StrConvPlan> str_conv_plan(const std::u16string& Conversion) {
    int32_t code = 0;
    try {
        // Text that is no number and a number outside 32 bits both end in the catch, so the caller
        // sees one kind of refusal.
        code = to_int32(Value::text(Conversion));
    } catch (...) {
        return std::nullopt;
    }
    if (code < 0 || (code & ~kAll) != 0) return std::nullopt;
    if (both(code, kWide, kNarrow) || both(code, kKatakana, kHiragana) || both(code, kUnicode, kFromUnicode))
        return std::nullopt;
    StrConvPlan plan;
    // Code 66 (64 + 2) leaves characters at 2 and selects ToUnicode.
    plan.characters = code & ~(kUnicode | kFromUnicode);
    if (code & kUnicode) plan.code_page = StrConvPlan::CodePage::ToUnicode;
    if (code & kFromUnicode) plan.code_page = StrConvPlan::CodePage::FromUnicode;
    return plan;
}

}  // namespace conversions
}  // namespace tav
