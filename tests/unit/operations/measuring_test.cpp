// acGetDist, acGetArea, acGet2Point and acGetRect against the scripted application.
#include "scripted_cad.h"

namespace tav::testing {
namespace {

// acShowMessage adds the topmost flag to the style it is given.
constexpr uint32_t kTopmostBox = 0x40000;

using Typed = std::vector<std::string>;

const std::u16string kIdle = u"コマンド: ";

// The user picks a point for ID, which prints it at precision 8.
std::vector<Step> id_pick(const std::string& option, const std::u16string& xyz) {
    // The second step has an empty trigger: it stands for the user's pick, not for typed text, so
    // it does not appear in the expected lists.
    return {{"_ID " + option, u"点を指定: ", u""}, {"", kIdle, xyz}};
}

// A 3-4-5 triangle in the plane: deltas 4 and 3 give length 5 and an angle of 36.86989765 degrees,
// so each of the six numbers can be traced to its label.
const std::u16string kDistOutput =
    u"長さ = 5.00000000,  XY平面の角度 = 36.86989765,  XY平面からの角度 = 0.00000000\r\n"
    u"デルタ X = 4.00000000,  デルタ Y = 3.00000000,  デルタ Z = 0.00000000";

// The two empty triggers are the two picks. The measurements are printed only with the return to
// the command prompt.
std::vector<Step> dist_picks(const std::string& option, const std::u16string& output) {
    return {{"_DIST " + option, u"1 点目を指定: ", u""}, {"", u"2 点目を指定: ", u""}, {"", kIdle, output}};
}

// Composes the expected error_line() text from the code, the trail of operations and the detail in
// brackets.
std::string failed(int32_t code, const std::u16string& trail, const std::u16string& detail = u"") {
    return std::to_string(kErrorBase + code) + " " + u16_to_utf8(trail) + " [" + u16_to_utf8(detail) + "]";
}

// --- acGetDist ------------------------------------------------------------------------------------

class Measuring : public OperationTest {
protected:
    RefArg len, axy, afrom, dx, dy, dz, cancel;
    // Passes false as the last argument, so acGetDist reads, raises and restores the precisions
    // itself. Scripts for this helper must therefore begin with the LUPREC and AUPREC readings.
    bool dist(const std::u16string& message, const std::u16string& option = u"") {
        return body.acGetDist(message, option, len, axy, afrom, dx, dy, dz, cancel, false);
    }
};

// The order matters: both settings are read before either is changed, then raised to 8 so that
// DIST prints enough decimals, and put back once it has finished. The message is shown through
// MODEMACRO, where "." clears it again.
TEST_F(Measuring, DistRaisesBothPrecisionsAndReadsSixNumbers) {
    cad.then(reading("LUPREC", u"4") + reading("AUPREC", u"0") + dist_picks("", kDistOutput));
    ASSERT_TRUE(dist(u"距離を指示")) << error_line();
    EXPECT_EQ(cad.typed(), (read_typed("LUPREC") + read_typed("AUPREC") +
                               Typed{"LUPREC 8^M", "AUPREC 8^M", "MODEMACRO 距離を指示^M", "_DIST ", "LUPREC 4^M",
                                     "AUPREC 0^M", "MODEMACRO .^M"}));
    const Value expected[] = {Value::real(5), Value::real(36.86989765), Value::real(0),
                              Value::real(4), Value::real(3),           Value::real(0)};
    const RefArg* got[] = {&len, &axy, &afrom, &dx, &dy, &dz};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(got[i]->out, expected[i]) << i;
    EXPECT_EQ(cancel.out, Value::boolean(false));
}

// LUPREC is already 8, so it is not raised, yet it is still written back with AUPREC. The
// restoring texts carry no ^C^C here, unlike those acGetArea uses after a cancel.
TEST_F(Measuring, DistCancelledRestoresWithThePlainTexts) {
    cad.then(reading("LUPREC", u"8") + reading("AUPREC", u"2") +
             std::vector<Step>{{"_DIST ", u"1 点目を指定: ", u""}, {"", kIdle, u"1 点目を指定: *キャンセル*"}});
    EXPECT_FALSE(dist(u"距離"));
    EXPECT_EQ(cad.typed(), (read_typed("LUPREC") + read_typed("AUPREC") +
                               Typed{"AUPREC 8^M", "MODEMACRO 距離^M", "_DIST ", "LUPREC 8^M", "AUPREC 2^M",
                                     "MODEMACRO .^M"}));
    EXPECT_EQ(error_line(), failed(1000, u"acGetDist"));
    EXPECT_EQ(cancel.out, Value::boolean(true));
}

// A missing length label is read as no measurement and gives 1000. Once that label is found, the
// rest must follow: the second output lacks the three deltas, and the split error names the last
// of them. Neither output holds the cancel mark, so the cancel argument stays false.
TEST_F(Measuring, DistWithoutTheLengthLabelIsACancelAndWithoutALaterOneASplitFailure) {
    struct Case {
        std::u16string output;
        std::string error;
    } cases[] = {
        {u"** 無効な点です **", failed(1000, u"acGetDist")},
        {u"長さ = 5.00000000,  XY平面の角度 = 36.86989765,  XY平面からの角度 = 0.00000000",
         failed(1004, u"acGetDist->SplitByDelimiterList", u"デリミタ「ﾃﾞﾙﾀ Z =」が発見出来ませんでした。")},
    };
    for (const Case& c : cases) {
        body.ClearError();
        // The call below passes true as its last argument, so no precision is read and the script
        // starts directly with DIST.
        cad.then(dist_picks("", c.output));
        EXPECT_FALSE(body.acGetDist(u"", u"", len, axy, afrom, dx, dy, dz, cancel, true));
        EXPECT_EQ(error_line(), c.error);
        EXPECT_EQ(cancel.out, Value::boolean(false));
    }
}

// --- acGetArea ------------------------------------------------------------------------------------

struct AreaCase {
    const char* name;
    std::u16string message;
    std::u16string output;
    Typed typed;
    // The values expected back. The total equals the area when the output has no total that
    // counts.
    double area, length, total;
};

class GetArea : public OperationTest, public ::testing::WithParamInterface<AreaCase> {};

// AREA may print several results before it ends, and the last area and perimeter are the ones
// returned.
TEST_P(GetArea, ReadsAreaPerimeterAndTotal) {
    const AreaCase& c = GetParam();
    cad.then(reading("LUPREC", u"4") + std::vector<Step>{{"_AREA^M", u"オブジェクトを選択: ", u""}, {"", kIdle, c.output}});
    RefArg area, length, total, cancel;
    ASSERT_TRUE(body.acGetArea(c.message, area, length, total, cancel, false)) << error_line();
    EXPECT_EQ(cad.typed(), (c.typed));
    EXPECT_EQ(area.out, Value::real(c.area));
    EXPECT_EQ(length.out, Value::real(c.length));
    EXPECT_EQ(total.out, Value::real(c.total));
}

// In add mode the second object gives area 3 and perimeter 8, and the running total is 12 + 3 =
// 15. In the last case the total of 99 stands before the final perimeter, so it is ignored and the
// total falls back to the area, 3. After success the settings go back through _SETVAR.
INSTANTIATE_TEST_SUITE_P(
    Cases, GetArea,
    ::testing::Values(
        AreaCase{"WithoutTotal", u"", u"面積 = 12.00000000、周長 = 14.00000000",
                 read_typed("LUPREC") + Typed{"LUPREC 8^M", "_AREA^M", "_SETVAR LUPREC^M4^M"}, 12, 14, 12},
        AreaCase{"AddModeWithTotal", u"面積",
                 u"面積 = 12.00000000、周長 = 14.00000000\r\n総面積 = 12.00000000\r\n"
                 u"面積 = 3.00000000、周長 = 8.00000000\r\n総面積 = 15.00000000",
                 read_typed("LUPREC") + Typed{"LUPREC 8^M", "MODEMACRO 面積^M", "_AREA^M", "_SETVAR LUPREC^M4^M",
                                              "_SETVAR MODEMACRO^M.^M"},
                 3, 8, 15},
        AreaCase{"TotalBeforeTheLastPerimeterDoesNotCount", u"",
                 u"総面積 = 99.00000000\r\n面積 = 3.00000000、周長 = 8.00000000",
                 read_typed("LUPREC") + Typed{"LUPREC 8^M", "_AREA^M", "_SETVAR LUPREC^M4^M"}, 3, 8, 3}),
    [](const auto& info) { return std::string(info.param.name); });

// After a cancel the restoring texts start with ^C^C, which ends whatever may still be active
// before the setting is typed. The results stay unwritten.
TEST_F(OperationTest, AreaCancelledRestoresWithCancellingTexts) {
    cad.then(reading("LUPREC", u"4") + std::vector<Step>{{"_AREA^M", u"オブジェクトを選択: ", u""},
                                                         {"", kIdle, u"オブジェクトを選択: *キャンセル*"}});
    RefArg area, length, total, cancel;
    EXPECT_FALSE(body.acGetArea(u"面積", area, length, total, cancel, false));
    EXPECT_EQ(cad.typed(), (read_typed("LUPREC") + Typed{"LUPREC 8^M", "MODEMACRO 面積^M", "_AREA^M", "^C^CLUPREC 4^M",
                                                        "^C^CMODEMACRO .^M"}));
    EXPECT_EQ(error_line(), failed(1000, u"acGetArea"));
    EXPECT_FALSE(area.written);
}

// --- acGet2Point ----------------------------------------------------------------------------------

TEST_F(OperationTest, TwoPointsMeasureFromTheFirstPick) {
    // The message is split at "|", one half for each pick. The first point is read with ID and
    // then typed as the start of DIST, followed by the second option, END^M. Each inner inquiry
    // reads, raises and restores the precision on its own, so LUPREC appears twice. The result is
    // 10.5 + 4 = 14.5 and -3.25 + 3 = -0.25.
    cad.then(reading("LUPREC", u"4") + id_pick("", u"X = 10.50000000     Y = -3.25000000     Z = 0.00000000") +
             reading("LUPREC", u"4") + reading("AUPREC", u"0") + dist_picks("NONE 10.5,-3.25 END^M", kDistOutput));
    RefArg x1, y1, x2, y2, cancel;
    ASSERT_TRUE(body.acGet2Point(u"始点|終点", u"", u"END^M", x1, y1, x2, y2, cancel, false)) << error_line();
    EXPECT_EQ(cad.typed(),
              (read_typed("LUPREC") + Typed{"LUPREC 8^M", "MODEMACRO 始点^M", "_ID ", "LUPREC 4^M", "MODEMACRO .^M"} +
                  read_typed("LUPREC") + read_typed("AUPREC") +
                  Typed{"LUPREC 8^M", "AUPREC 8^M", "MODEMACRO 終点^M", "_DIST NONE 10.5,-3.25 END^M", "LUPREC 4^M",
                        "AUPREC 0^M", "MODEMACRO .^M"}));
    // The second point is the first one plus the printed deltas.
    EXPECT_EQ(x1.out, Value::real(10.5));
    EXPECT_EQ(y1.out, Value::real(-3.25));
    EXPECT_EQ(x2.out, Value::real(14.5));
    EXPECT_EQ(y2.out, Value::real(-0.25));
}

// Without "|" there is no second message, so MODEMACRO is not touched for DIST. The true at the
// end also drops the precision steps. Omitting x2 does not disturb y2, which is 2 + 3 = 5.
TEST_F(OperationTest, TwoPointsWithOneMessageShowItForTheFirstPickOnly) {
    cad.then(id_pick("", u"X = 1.00000000     Y = 2.00000000     Z = 0.00000000") +
             dist_picks("NONE 1,2 ", kDistOutput));
    RefArg x1, y1, x2 = omitted(), y2, cancel;
    ASSERT_TRUE(body.acGet2Point(u"始点", u"", u"", x1, y1, x2, y2, cancel, true)) << error_line();
    EXPECT_EQ(cad.typed(), (Typed{"MODEMACRO 始点^M", "_ID ", "MODEMACRO .^M", "_DIST NONE 1,2 "}));
    EXPECT_EQ(y2.out, Value::real(5));
}

// The first pick succeeds and the second is cancelled. The trail names acGetDist as the step that
// failed, the cancel mark is passed up, and x2 is left unwritten.
TEST_F(OperationTest, TwoPointsFailureNamesTheInnerOperation) {
    cad.then(id_pick("", u"X = 1.00000000     Y = 2.00000000     Z = 0.00000000") +
             std::vector<Step>{{"_DIST NONE 1,2 ", u"2 点目を指定: ", u""}, {"", kIdle, u"*キャンセル*"}});
    RefArg x1, y1, x2, y2, cancel;
    EXPECT_FALSE(body.acGet2Point(u"", u"", u"", x1, y1, x2, y2, cancel, true));
    EXPECT_EQ(error_line(), failed(1000, u"acGet2Point->acGetDist"));
    EXPECT_EQ(cancel.out, Value::boolean(true));
    EXPECT_FALSE(x2.written);
}

// --- acGetRect ------------------------------------------------------------------------------------

// The entity settings read and set before the rubber band.
const std::vector<Step> kEntitySettings = reading("CECOLOR", u"\"BYLAYER\"") + reading("CELTYPE", u"\"ByLayer\"") +
                                          reading("CELWEIGHT", u"-1");
// The three settings are read first and only then changed, so the old values are known before the
// first change. The rubber band is then drawn in fixed colour, linetype and lineweight.
const Typed kEntityTyped = read_typed("CECOLOR") + read_typed("CELTYPE") + read_typed("CELWEIGHT") +
                           Typed{"CECOLOR 7^M", "CELTYPE CONTINUOUS^M", "CELWEIGHT 0^M"};
// The colour and linetype are read with quotes around them and must be typed back without them.
const Typed kEntityRestored = {"CECOLOR BYLAYER^M", "CELTYPE ByLayer^M", "CELWEIGHT -1^M"};

std::u16string id_line(const std::u16string& x, const std::u16string& y) {
    return u"X = " + x + u"     Y = " + y + u"     Z = 0.00000000";
}

// One drag of the rubber band from the corner typed, then its opposite corner read back.
std::vector<Step> drag(const std::string& corner, const std::u16string& x2, const std::u16string& y2) {
    // The picked corner is not printed by RECTANGLE, so it is read afterwards with "_ID @ ", where
    // @ is the last point. LUPREC reads 8 by then, so this inquiry does not raise it. ERASE L then
    // removes the rectangle, which served only as a rubber band.
    return std::vector<Step>{{"RECTANGLE " + corner, u"もう一方のコーナーを指定 または [面積(A)/寸法(D)/回転(R)]: ", u""},
                             {"", kIdle, u""}} +
           reading("LUPREC", u"8") + std::vector<Step>{{"_ID @ ", kIdle, id_line(x2, y2)}, {"ERASE L  ", kIdle, u""}};
}
// The typed side of drag(): it must follow the same steps, less the user's pick. A repeated drag
// adds the whole sequence again.
Typed drag_typed(const std::string& corner) {
    return Typed{"RECTANGLE " + corner} + read_typed("LUPREC") + Typed{"_ID @ ", "ERASE L  "};
}

class GetRect : public OperationTest {
protected:
    RefArg x1, y1, x2, y2, cancel;
    // ox and oy choose the order in which the corner coordinates come back: 0 keeps them as
    // dragged. The empty options add nothing to the typed commands.
    bool rect(const std::u16string& message, int32_t ox, int32_t oy, bool no_control_prec = false) {
        return body.acGetRect(message, u"", u"", x1, y1, x2, y2, ox, oy, cancel, no_control_prec);
    }
    // Compares against single-precision values, so an expected number is rounded to float just as
    // the result is.
    void expect_corners(float a, float b, float c, float d) {
        EXPECT_EQ(x1.out, Value::single(a));
        EXPECT_EQ(y1.out, Value::single(b));
        EXPECT_EQ(x2.out, Value::single(c));
        EXPECT_EQ(y2.out, Value::single(d));
    }
};

TEST_F(GetRect, DraggedRightToLeftWithOperationXOneGivesTheLeftEdgeFirst) {
    // The outer operation raises LUPREC before the first pick, so the inner ID reads 8 and leaves
    // it alone. The drag runs from x 10 to x 2, and ox = 1 swaps these to 2 and 10. With oy = 0
    // the y values stay 5 and 8.
    cad.then(reading("LUPREC", u"4") + kEntitySettings + reading("LUPREC", u"8") +
             id_pick("", id_line(u"10.00000000", u"5.00000000")) + drag("NONE 10,5 ", u"2.00000000", u"8.00000000"));
    ASSERT_TRUE(rect(u"一点目|二点目", 1, 0)) << error_line();
    EXPECT_EQ(cad.typed(), (read_typed("LUPREC") + Typed{"LUPREC 8^M"} + kEntityTyped + read_typed("LUPREC") +
                               Typed{"MODEMACRO 一点目^M", "_ID ", "MODEMACRO .^M", "MODEMACRO 二点目^M"} +
                               drag_typed("NONE 10,5 ") + Typed{"LUPREC 4 "} + kEntityRestored +
                               Typed{"MODEMACRO .^M"}));
    expect_corners(2, 5, 10, 8);
    EXPECT_EQ(x1.out.kind(), Value::Kind::Single);
    EXPECT_TRUE(platform.boxes.shown.empty());
}

// The first drag ends at y 5, the height of its start, so a warning is shown and only the second
// corner is asked for again. The rejected rectangle is erased too. The next drag ends at y 1, and
// oy = -2 returns 5 before 1.
TEST_F(GetRect, ZeroHeightIsAskedAgainAndOperationYTwoGivesTheTopEdgeFirst) {
    cad.then(reading("LUPREC", u"4") + kEntitySettings + reading("LUPREC", u"8") +
             id_pick("", id_line(u"10.00000000", u"5.00000000")) + drag("NONE 10,5 ", u"20.00000000", u"5.00000000") +
             drag("NONE 10,5 ", u"20.00000000", u"1.00000000"));
    ASSERT_TRUE(rect(u"", 0, -2)) << error_line();
    EXPECT_EQ(cad.typed(), (read_typed("LUPREC") + Typed{"LUPREC 8^M"} + kEntityTyped + read_typed("LUPREC") +
                               Typed{"_ID "} + drag_typed("NONE 10,5 ") + drag_typed("NONE 10,5 ") +
                               Typed{"LUPREC 4 "} + kEntityRestored));
    ASSERT_EQ(platform.boxes.shown.size(), 1u);
    EXPECT_EQ(platform.boxes.shown[0].text, u"高さが0以上になるように指示して下さい。");
    EXPECT_EQ(platform.boxes.shown[0].title, u"Tavolin");
    EXPECT_EQ(platform.boxes.shown[0].style, 48u | kTopmostBox);
    expect_corners(10, 5, 20, 1);
}

TEST_F(GetRect, AWidthBelowTheToleranceOfLuprecIsRejected) {
    // LUPREC 4: the tolerance is 0.0001, so a width of 0.00005 is too small.
    cad.then(reading("LUPREC", u"4") + kEntitySettings + reading("LUPREC", u"8") +
             id_pick("", id_line(u"0.00000000", u"0.00000000")) + drag("NONE 0,0 ", u"0.00005000", u"3.00000000") +
             drag("NONE 0,0 ", u"0.00010000", u"3.00000000"));
    // The second drag has a width of exactly 0.0001 and passes, so a width equal to the tolerance
    // is accepted: one box is shown, not two.
    ASSERT_TRUE(rect(u"", -1, 0)) << error_line();
    ASSERT_EQ(platform.boxes.shown.size(), 1u);
    EXPECT_EQ(platform.boxes.shown[0].text, u"幅が0以上になるように指示して下さい。");
    expect_corners(0, 0, 0.0001f, 3);
}

TEST_F(GetRect, CornersComeBackInSinglePrecisionAndTheCornerIsTypedFromIt) {
    // The first corner is rounded to single precision before it is typed, so 0.1 becomes
    // 0.100000001490116 and 123456.789 becomes 123456.7890625. The drag must start from these
    // texts or it would not match the script.
    cad.then(reading("LUPREC", u"8") + kEntitySettings + reading("LUPREC", u"8") +
             id_pick("", id_line(u"123456.78900000", u"0.10000000")) +
             drag("NONE 123456.7890625,0.100000001490116 ", u"1.23456789", u"2.00000000"));
    ASSERT_TRUE(rect(u"", 0, 0)) << error_line();
    expect_corners(123456.789f, 0.1f, 1.23456789f, 2);
    // LUPREC was 8: it is neither raised nor put back.
    EXPECT_EQ(cad.typed(), (read_typed("LUPREC") + kEntityTyped + read_typed("LUPREC") + Typed{"_ID "} +
                               drag_typed("NONE 123456.7890625,0.100000001490116 ") + kEntityRestored));
}

TEST_F(GetRect, NoControlPrecLeavesLuprecToTheInnerInquiries) {
    // With the outer precision control off, the inner ID finds LUPREC at 4, raises it to 8 and
    // puts it back itself. The steps for that therefore sit around the pick and not around the
    // whole operation.
    cad.then(kEntitySettings + reading("LUPREC", u"4") + std::vector<Step>{{"LUPREC 8^M", kIdle, u""}} +
             id_pick("", id_line(u"1.00000000", u"1.00000000")) +
             std::vector<Step>{{"LUPREC 4^M", kIdle, u""}} + drag("NONE 1,1 ", u"3.00000000", u"4.00000000"));
    ASSERT_TRUE(rect(u"", 1, 1, true)) << error_line();
    EXPECT_EQ(cad.typed(), (kEntityTyped + read_typed("LUPREC") + Typed{"LUPREC 8^M", "_ID ", "LUPREC 4^M"} +
                               drag_typed("NONE 1,1 ") + kEntityRestored));
}

// A cancel in the middle of the drag must undo what was set before it: LUPREC, then the three
// entity settings, then the message, which is cleared with ^C^C in front. The empty half before
// "|" means the first pick shows no message. No corner is written, though the first was read.
TEST_F(GetRect, CancelledRubberBandRestoresEverySavedSetting) {
    cad.then(reading("LUPREC", u"4") + kEntitySettings + reading("LUPREC", u"8") +
             id_pick("", id_line(u"1.00000000", u"1.00000000")) +
             std::vector<Step>{{"RECTANGLE NONE 1,1 ", u"もう一方のコーナーを指定: ", u""},
                               {"", kIdle, u"もう一方のコーナーを指定: *キャンセル*"}});
    EXPECT_FALSE(rect(u"|二点目", 0, 0));
    EXPECT_EQ(cad.typed(), (read_typed("LUPREC") + Typed{"LUPREC 8^M"} + kEntityTyped + read_typed("LUPREC") +
                               Typed{"_ID ", "MODEMACRO 二点目^M", "RECTANGLE NONE 1,1 ", "LUPREC 4 "} + kEntityRestored +
                               Typed{"^C^CMODEMACRO .^M"}));
    EXPECT_EQ(error_line(), failed(1000, u"acGetRect"));
    EXPECT_EQ(cancel.out, Value::boolean(true));
    EXPECT_FALSE(x1.written);
}

// The text is converted to a number before any setting is changed, so the failure leaves nothing
// to restore and only the reading of LUPREC is typed. The error is the unexpected kind, 1099, with
// the type mismatch as its detail.
TEST_F(GetRect, ALuprecThatIsNoNumberIsAnUnexpectedFailure) {
    cad.then(reading("LUPREC", u"abc"));
    EXPECT_FALSE(rect(u"", -1, 0));
    EXPECT_EQ(error_line(), failed(1099, u"acGetRect", u"[VbErrNo.13]型が一致しません。"));
    EXPECT_EQ(cad.typed(), (read_typed("LUPREC")));
}

}  // namespace
}  // namespace tav::testing
