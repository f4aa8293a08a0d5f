// Drawing by typing: text, lines, circles and rectangles; the current text style's height.
#include "automation/body.h"
#include "core/number_text.h"
#include "core/value_convert.h"
#include "operations/operation_shape.h"

namespace tav {

using operations::check_input_text;
using operations::check_number;
using operations::require;

// Starts the text command with the alignment and the points, then waits to see which question the
// application asks next, because that decides whether the height is sent before the angle and the
// text.
bool Body::acText(const std::u16string& Align, double X, double Y, double TxtHeight, double Angle,
                  const std::u16string& Txt, const Value& X2, const Value& Y2) {
    return run_operation(u"acText", [&] {
        require_connection();
        check_input_text(*this, "Align", Align);
        check_input_text(*this, "Txt", Txt, true);
        check_number("X", X);
        check_number("Y", Y);
        check_number("TxtHeight", TxtHeight);
        check_number("Angle", Angle);
        // The second point counts only when both coordinates are given; one alone is ignored and
        // not even checked.
        const bool second = !X2.is_missing() && !Y2.is_missing();
        double x2 = 0, y2 = 0;
        if (second) {
            x2 = to_double(X2);
            y2 = to_double(Y2);
            check_number("X2", x2);
            check_number("Y2", y2);
        }

        // The 2000 class asks for the text with the dynamic command and ends it with two Enters.
        const bool early = state().AcadVersion < 2004;
        const std::u16string command = early ? u"_TEXT " : u"-TEXT ";
        const std::u16string closing = early ? u"^M^M" : u"^M";

        require(acEscapeCommand());
        std::u16string text = command + Align + u" " + Pt(X, Y);
        if (second) text += Pt(x2, y2);
        require(acPostCommand(text));
        RefArg index;
        // The pattern holds two alternatives separated by a bar, and index tells which one
        // matched: 0 for the height question, otherwise the angle question. The value -1 means
        // that the command ended without asking either, so sending the rest would type it at the
        // command prompt.
        require(acWaitPrompt(u"高さ*|文字列の角度*", index, true));
        if (index.out == Value::int16(-1))
            throw OperationFailure{kErrCommandFailed, u"コマンド実行中にAutoCADがコマンド待ち状態に戻りました。"};
        // The space after the angle acts as Enter, so that Txt answers the next question.
        const std::u16string rest = format_number(Angle) + u" " + Txt + closing;
        // A style with a fixed height asks for the angle straight away.
        if (index.out == Value::int32(0)) require(acPostCommand(format_number(TxtHeight) + u" " + rest));
        else require(acPostCommand(rest));
    });
}

bool Body::acLine(double X1, double Y1, double X2, double Y2) {
    return run_operation(u"acLine", [&] {
        require_connection();
        check_number("X1", X1);
        check_number("Y1", Y1);
        check_number("X2", X2);
        check_number("Y2", Y2);
        require(acEscapeCommand());
        // LINE goes on asking for further points, and the trailing space is the Enter that ends
        // it.
        require(acPostCommand(u"_LINE " + Pt(X1, Y1) + Pt(X2, Y2) + u" "));
    });
}

bool Body::acCircle(double CX, double CY, double Radius) {
    return run_operation(u"acCircle", [&] {
        require_connection();
        check_number("CX", CX);
        check_number("CY", CY);
        check_number("Radius", Radius);
        require(acEscapeCommand());
        // The radius follows the point with nothing between them, so this relies on Pt ending its
        // text with its own separator, as do the calls that join several points.
        require(acPostCommand(u"_CIRCLE " + Pt(CX, CY) + format_number(Radius) + u" "));
    });
}

bool Body::acRect(double X1, double Y1, double X2, double Y2, RefArg& ByPolyline) {
    return run_operation(u"acRect", [&] {
        require_connection();
        check_number("X1", X1);
        check_number("Y1", Y1);
        check_number("X2", X2);
        check_number("Y2", Y2);
        // Leaving the argument out draws four separate lines.
        const bool polyline = !ByPolyline.omitted() && to_bool(ByPolyline.current());
        require(acEscapeCommand());
        require(acEscapeCommand());
        if (polyline) {
            // No trailing space here: the command ends itself at the second corner, and a space at
            // the empty prompt would repeat it.
            require(acPostCommand(u"_RECTANGLE " + Pt(X1, Y1) + Pt(X2, Y2)));
        } else {
            // LINE stays open between the two posts. For the corners 0,0 and 10,5 the points are
            // 0,0, then 10,0, then 10,5, 0,5 and 0,0 again, and only the last space ends the
            // command.
            require(acPostCommand(u"_LINE " + Pt(X1, Y1) + Pt(X2, Y1)));
            require(acPostCommand(Pt(X2, Y2) + Pt(X1, Y2) + Pt(X1, Y1) + u" "));
        }
    });
}

bool Body::acGetTextHeight(RefArg& TextHeight_) {
    return run_operation(u"acGetTextHeight", [&] {
        require_connection();
        require(acEscapeCommand());
        // The questions before the height are answered with their defaults.
        RefArg index;
        require(acSendCommand(u"-STYLE^M^M^M", u"文字の高さ*", index, true));
        // Must come while the height question is still showing, as the height is the default
        // offered there. The cancel afterwards leaves the style unchanged.
        require(acGetDefaultValue(TextHeight_));
        require(acPostCommand(u"^C"));
    });
}

bool Body::acCheckTextHeight(bool CanContinue, RefArg& retTextHeight) {
    return run_operation(u"acCheckTextHeight", [&] {
        // The caller's argument is filled here and keeps the height even when the operation then
        // ends as cancelled.
        require(acGetTextHeight(retTextHeight));
        const Value& height = retTextHeight.current();
        // A height that is not text counts as 0, the same as a style without a fixed height, and
        // the operation succeeds without a message.
        const double value = height.is_text() ? leading_number(height.raw_text()) : 0;
        if (value == 0) return;
        const std::u16string h = format_number(value);
        const std::u16string fixed = u"文字スタイル管理(STYLE)で「高さ」が「" + h + u"」に固定されています。";
        if (CanContinue) {
            const int32_t answer =
                acShowMessage(fixed + u"\r\nこのコマンドによる文字記入時の高さが「" + h + u"」に固定されますが続行しますか？",
                              52, u"Tavolin");
            // Only the answer 6 lets the operation succeed; any other falls through to the
            // cancellation below.
            if (answer == 6) return;
        } else {
            acShowMessage(fixed + u"\r\nこのコマンドは「高さ」が固定してある場合、正常に動作しません。\r\n"
                                  u"現在の文字スタイルの「高さ」を「0」にするか、「高さ」が「0」の文字スタイルを新規作成してから再実行して下さい。",
                          48, u"Tavolin");
        }
        // Reached after a refused question and also after the plain notice, so with CanContinue
        // false a fixed height always ends as cancelled.
        throw OperationFailure{kErrCancelled, {}};
    });
}

}  // namespace tav
