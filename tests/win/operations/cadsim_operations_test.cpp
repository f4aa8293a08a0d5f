// The drafting operations against cadsim in its own process, with its scripted user answering
// the prompts: what cadsim received (compared with its input log), the results, the error state
// and cadsim's drawing afterwards.
#include <string>
#include <vector>

#include "cadsim_session.h"
#include "platform/platform.h"
#include "support/virtual_platform.h"

namespace tav::testing {
namespace {

using Typed = std::vector<std::string>;

// The texts an operation posts, written in caret notation, as cadsim logs them.
Typed as_logged(const Typed& carets) {
    // Control characters become the visible escapes of the log: "2^M" turns into 2 followed by a
    // backslash and an r, and "^C" into the four characters \x03. The entry "<Enter>" is copied
    // unchanged.
    Typed out;
    for (const std::string& t : carets) {
        if (t == "<Enter>") {
            out.push_back(t);
            continue;
        }
        std::string s;
        for (size_t i = 0; i < t.size(); ++i) {
            // The bounds check leaves a caret at the very end as an ordinary character, as is a
            // caret before any letter other than M or C.
            if (t[i] == '^' && i + 1 < t.size() && t[i + 1] == 'M') {
                s += "\\r";
                ++i;
            } else if (t[i] == '^' && i + 1 < t.size() && t[i + 1] == 'C') {
                s += "\\x03";
                ++i;
            } else {
                s += t[i];
            }
        }
        out.push_back(s);
    }
    return out;
}

// The left operand is taken by value, so shared constants such as kReadLuprec are not changed when
// an expected log is built from them.
Typed operator+(Typed a, const Typed& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// LUPREC is read by opening SETVAR, taking the value from its prompt and cancelling. Many
// operations start this way so that they can put the precision back.
const Typed kReadLuprec = {"_SETVAR LUPREC^M", "^C"};

// An argument the caller left out, as opposed to one passed with an empty value. acRect and
// acGetLastPoint are called with it below.
RefArg omitted() {
    RefArg a;
    a.in = Value::missing();
    return a;
}

class Operations : public CadsimSession {
protected:
    // What cadsim received since the log was last cleared, then a fresh log.
    Typed received() {
        // Reading also empties the log, so each comparison covers only the input since the one
        // before. Leaving out a call makes the next comparison see older input too.
        Typed got = arrived(cad);
        cad.clear_log();
        return got;
    }
    // A plain substring search that adds no newline. Facts that must match to the end of the line
    // bring their own, so that "LUPREC=4" does not also match 40.
    bool has(const std::string& fact) { return cad.dump().find(fact) != std::string::npos; }
    std::string acadver() const {
        const int v = GetParam().acad_version;
        return v == 2000 ? "15.0h" : v == 2004 ? "16.0s" : "16.3s";
    }
};

// --- system variables and environment -------------------------------------------------------------

TEST_P(Operations, SystemVariablesAreReadAndSetThroughSetvar) {
    RefArg v;
    ASSERT_TRUE(body.acGetVar(u"LUPREC", v, false)) << error_line();
    EXPECT_EQ(v.out, Value::text(u"4"));
    EXPECT_EQ(received(), as_logged(kReadLuprec));

    // Name and value are posted separately, the value only after SETVAR has taken the name.
    ASSERT_TRUE(body.acSetVar(u"LUPREC", u"2")) << error_line();
    EXPECT_EQ(received(), as_logged({"_SETVAR LUPREC^M", "2^M"}));
    EXPECT_TRUE(has("var LUPREC=2\n"));

    ASSERT_TRUE(body.acGetVar(u"dwgtitled", v, false)) << error_line();
    EXPECT_EQ(v.out, Value::text(u"0"));
    ASSERT_TRUE(body.acGetVar(u"ACADVER", v, false)) << error_line();
    EXPECT_EQ(v.out, Value::text(u16(acadver())));
    // Neither read is followed by a ^C: SETVAR only prints a read-only variable and ends, so there
    // is no prompt to cancel.
    EXPECT_EQ(received(), as_logged({"_SETVAR dwgtitled^M", "_SETVAR ACADVER^M"}));

    EXPECT_FALSE(body.acGetVar(u"NOSUCH", v, false));
    EXPECT_EQ(error_line(), error_line(1004, u"acGetVar", u"システム変数「NOSUCH」は存在しません。"));
    EXPECT_FALSE(body.acSetVar(u"DWGTITLED", u"1"));
    EXPECT_EQ(error_line(), error_line(1004, u"acSetVar", u"読み取り専用か存在しない変数名です。"));
    // The refused set posted the name only. The value must not follow, since cadsim would take it
    // as the next command.
    EXPECT_EQ(received(), as_logged({"_SETVAR NOSUCH^M", "_SETVAR DWGTITLED^M"}));
    EXPECT_TRUE(cad.wait_idle());
}

TEST_P(Operations, ReadingInTheMiddleOfACommandLeavesItRunning) {
    ASSERT_TRUE(body.acPostCommand(u"_LINE 0,0 "));
    cad.clear_log();
    RefArg v;
    // With true as the last argument the name is posted after an apostrophe, which runs SETVAR
    // transparently inside the open LINE command.
    ASSERT_TRUE(body.acGetVar(u"AUPREC", v, true)) << error_line();
    EXPECT_EQ(v.out, Value::text(u"0"));
    EXPECT_EQ(received(), as_logged({"'_SETVAR AUPREC^M", "^C"}));
}

TEST_P(Operations, EnvironmentSettingsTravelInQuotes) {
    ASSERT_TRUE(body.acSetEnv(u"MaxArray", u"5000")) << error_line();
    RefArg v;
    ASSERT_TRUE(body.acGetEnv(u"MaxArray", v)) << error_line();
    EXPECT_EQ(v.out, Value::text(u"5000"));
    EXPECT_EQ(received(), as_logged({"_SETENV \"MaxArray\"^M", "\"5000\"^M", "_GETENV \"MaxArray\"^M"}));
    // The name is sent in the caller's spelling, but cadsim lists it in capitals.
    EXPECT_TRUE(has("env MAXARRAY=5000\n"));
}

// --- points, distances, areas ----------------------------------------------------------------------

TEST_P(Operations, PointPickedByTheUserWithPrecisionAndMessagePutBack) {
    ASSERT_TRUE(cad.queue("point 10.5,-3.25"));
    RefArg x, y, z, cancel;
    ASSERT_TRUE(body.acGetPoint(u"点を指示", u"", x, y, z, cancel, false)) << error_line();
    EXPECT_EQ(x.out, Value::real(10.5));
    EXPECT_EQ(y.out, Value::real(-3.25));
    EXPECT_EQ(z.out, Value::real(0));
    EXPECT_EQ(cancel.out, Value::boolean(false));
    // The old precision is read first, then raised to 8 so that the printed coordinates carry
    // enough digits to parse. After the pick both variables are put back, and the single dot
    // empties MODEMACRO.
    EXPECT_EQ(received(), as_logged(kReadLuprec + Typed{"LUPREC 8^M", "MODEMACRO 点を指示^M", "_ID ", "LUPREC 4^M",
                                                        "MODEMACRO .^M"}));
    EXPECT_TRUE(has("var LUPREC=4\n"));
    EXPECT_TRUE(has("var MODEMACRO=\n"));

    RefArg lx, ly, lz = omitted();
    ASSERT_TRUE(body.acGetLastPoint(lx, ly, lz)) << error_line();
    EXPECT_EQ(lx.out, Value::real(10.5));
    EXPECT_EQ(ly.out, Value::real(-3.25));
    // ID with @ prints the last point without asking the user. The precision is restored here with
    // the name and the value in two posts.
    EXPECT_EQ(received(), as_logged(kReadLuprec + Typed{"LUPREC 8^M", "_ID @ ", "_SETVAR LUPREC^M", "4^M"}));
    EXPECT_TRUE(has("var LUPREC=4\n"));
}

TEST_P(Operations, PointEscapedByTheUser) {
    // The user presses Escape at the point prompt (an answer queued earlier would cancel the
    // precision read instead).
    VirtualPlatform platform;
    bool queued = false;
    // The callback runs while the operation waits, and queues the Escape only once the point
    // prompt is showing. The flag stops it from queuing a second one, which would disturb the
    // restoring commands.
    platform.clock.on_messages = [&] {
        if (!queued && cad.prompt().find(u8(u"点を指定")) != std::string::npos) queued = cad.queue("escape");
    };
    RefArg x, y, z, cancel;
    EXPECT_FALSE(body.acGetPoint(u"点を指示", u"", x, y, z, cancel, false));
    // A cancelled ID prints no coordinates, so the failure surfaces in the parsing as a missing "Z
    // =". The cancel flag is set even though the call fails.
    EXPECT_EQ(error_line(), error_line(1000, u"acGetPoint->SplitByDelimiterList", u"デリミタ「Z =」が発見出来ませんでした。"));
    EXPECT_EQ(cancel.out, Value::boolean(true));
    // After an Escape each restoring command starts with two ^C, so that a command still open
    // cannot swallow it as an answer.
    EXPECT_EQ(received(), as_logged(kReadLuprec + Typed{"LUPREC 8^M", "MODEMACRO 点を指示^M", "_ID ", "^C^CLUPREC 4^M",
                                                        "^C^CMODEMACRO .^M"}));
    EXPECT_TRUE(has("var LUPREC=4\n"));
    EXPECT_TRUE(has("var MODEMACRO=\n"));
}

TEST_P(Operations, DistanceAndAreaFromThePrintedOutput) {
    ASSERT_TRUE(cad.queue("point 0,0"));
    ASSERT_TRUE(cad.queue("point 4,3"));
    RefArg len, axy, afrom, dx, dy, dz, cancel;
    ASSERT_TRUE(body.acGetDist(u"", u"", len, axy, afrom, dx, dy, dz, cancel, false)) << error_line();
    EXPECT_EQ(len.out, Value::real(5));
    // The angle is the arctangent of 3/4, read from output with 8 decimals, so it can only be
    // compared to that precision.
    EXPECT_NEAR(axy.out.raw_double(), 36.86989765, 1e-8);
    EXPECT_EQ(dx.out, Value::real(4));
    EXPECT_EQ(dy.out, Value::real(3));
    EXPECT_EQ(dz.out, Value::real(0));
    // DIST prints lengths and an angle, so both LUPREC and AUPREC are read, raised to 8 and put
    // back.
    EXPECT_EQ(received(), as_logged(kReadLuprec + Typed{"_SETVAR AUPREC^M", "^C", "LUPREC 8^M", "AUPREC 8^M", "_DIST ",
                                                        "LUPREC 4^M", "AUPREC 0^M"}));

    // The points form a right triangle with sides 4, 3 and 5, so the area is 6 and the perimeter
    // 12. The final Enter ends the point list.
    for (const char* p : {"point 0,0", "point 4,0", "point 4,3", "enter"}) ASSERT_TRUE(cad.queue(p));
    RefArg area, perimeter, total;
    ASSERT_TRUE(body.acGetArea(u"面積", area, perimeter, total, cancel, false)) << error_line();
    EXPECT_EQ(area.out, Value::real(6));
    EXPECT_EQ(perimeter.out, Value::real(12));
    EXPECT_EQ(total.out, Value::real(6));
    EXPECT_EQ(received(), as_logged(kReadLuprec + Typed{"LUPREC 8^M", "MODEMACRO 面積^M", "_AREA^M",
                                                        "_SETVAR LUPREC^M4^M", "_SETVAR MODEMACRO^M.^M"}));
    EXPECT_TRUE(has("var LUPREC=4\n"));
}

TEST_P(Operations, RectangleDraggedRightToLeftIsOrderedAndErased) {
    ASSERT_TRUE(cad.queue("point 10,5"));
    ASSERT_TRUE(cad.queue("corner 2,8"));
    RefArg x1, y1, x2, y2, cancel;
    ASSERT_TRUE(body.acGetRect(u"一点目|二点目", u"", u"", x1, y1, x2, y2, 1, 0, cancel, false)) << error_line();
    // The picks were 10,5 and 2,8. The x values are swapped to ascending order while the y values
    // already are, which gives 2,5 and 10,8.
    EXPECT_EQ(x1.out, Value::single(2));
    EXPECT_EQ(y1.out, Value::single(5));
    EXPECT_EQ(x2.out, Value::single(10));
    EXPECT_EQ(y2.out, Value::single(8));
    // Colour, line type and line weight are read before being changed for the temporary rectangle,
    // so they can be restored at the end.
    const Typed settings = {"_SETVAR CECOLOR^M", "^C", "_SETVAR CELTYPE^M", "^C", "_SETVAR CELWEIGHT^M", "^C",
                            "CECOLOR 7^M",       "CELTYPE CONTINUOUS^M", "CELWEIGHT 0^M"};
    // The order matters: the first corner comes from ID, RECTANGLE then lets the user drag the
    // second, and ID with @ reads it back. Only then does ERASE L remove the rectangle, which must
    // still be the last entity. The message is split at its bar, one half for each pick.
    EXPECT_EQ(received(),
              as_logged(kReadLuprec + Typed{"LUPREC 8^M"} + settings + kReadLuprec +
                        Typed{"MODEMACRO 一点目^M", "_ID ", "MODEMACRO .^M", "MODEMACRO 二点目^M", "RECTANGLE NONE 10,5 "} +
                        kReadLuprec + Typed{"_ID @ ", "ERASE L  ", "LUPREC 4 ", "CECOLOR BYLAYER^M", "CELTYPE ByLayer^M",
                                            "CELWEIGHT -1^M", "MODEMACRO .^M"}));
    EXPECT_FALSE(has("LWPOLYLINE")) << cad.dump();
    for (const char* fact : {"var CECOLOR=BYLAYER\n", "var CELTYPE=ByLayer\n", "var CELWEIGHT=-1\n", "var LUPREC=4\n"})
        EXPECT_TRUE(has(fact)) << fact;
}

// --- drawing ---------------------------------------------------------------------------------------

TEST_P(Operations, DrawingByTyping) {
    ASSERT_TRUE(body.acLine(0, 0, 10.5, -2)) << error_line();
    ASSERT_TRUE(body.acCircle(1, 2, 2.5)) << error_line();
    RefArg polyline;
    polyline.in = Value::boolean(true);
    ASSERT_TRUE(body.acRect(0, 0, 4, 3, polyline)) << error_line();
    // With the argument left out the rectangle is drawn as four separate lines, instead of the
    // closed polyline drawn for true.
    RefArg lines = omitted();
    ASSERT_TRUE(body.acRect(20, 20, 21, 22, lines)) << error_line();
    ASSERT_TRUE(body.acText(u"BL", 1, 2, 3.5, 90, u"表題 A", Value::missing(), Value::missing())) << error_line();
    ASSERT_TRUE(cad.wait_idle());
    // Before 2004 the text is typed with _TEXT and ends with two Enters; later classes get -TEXT
    // and one.
    const bool early = GetParam().acad_version < 2004;
    // NONE before each point switches object snap off for it, so nearby geometry cannot pull the
    // typed coordinates away.
    EXPECT_EQ(received(),
              as_logged({"_LINE NONE 0,0 NONE 10.5,-2  ", "_CIRCLE NONE 1,2 2.5 ", "_RECTANGLE NONE 0,0 NONE 4,3 ",
                         "_LINE NONE 20,20 NONE 21,20 ", "NONE 21,22 NONE 20,22 NONE 20,20  ",
                         early ? "_TEXT BL NONE 1,2 " : "-TEXT BL NONE 1,2 ",
                         early ? "3.5 90 表題 A^M^M" : "3.5 90 表題 A^M"}));
    for (const char* fact : {" LINE layer=0 color=BYLAYER ltype=ByLayer lw=-1 from=0,0,0 to=10.5,-2,0\n",
                             " CIRCLE layer=0 color=BYLAYER ltype=ByLayer lw=-1 center=1,2,0 radius=2.5\n",
                             " closed=1 points=0,0,0;4,0,0;4,3,0;0,3,0\n", " from=20,20,0 to=21,20,0\n",
                             " from=21,20,0 to=21,22,0\n", " from=21,22,0 to=20,22,0\n", " from=20,22,0 to=20,20,0\n"})
        EXPECT_TRUE(has(fact)) << fact << cad.dump();
    EXPECT_TRUE(has(" at=1,2,0 height=3.5 rotation=90 justify=BL style=Standard text=" + u8(u"表題 A") + "\n"))
        << cad.dump();
}

// A box that the test answers, while time and input stay the system's.
class AnsweredBoxes {
public:
    // The whole service table is copied before only the box entry is replaced. The destructor body
    // restores it before the boxes member is destroyed, so the table does not point at a dead
    // object.
    AnsweredBoxes() : saved_(platform::services()) { platform::services().boxes = &boxes; }
    ~AnsweredBoxes() { platform::services() = saved_; }
    ScriptedBoxes boxes;

private:
    platform::Services saved_;
};

TEST_P(Operations, FixedTextHeightIsReadAndTheTextSkipsTheHeight) {
    // The fixed height is a start option, so the session's cadsim is replaced. The body must
    // connect to the new process, and the log is cleared of whatever that sent.
    cad.stop();
    cadsim_client::Options o;
    o.version_class = GetParam().name;
    o.hidden = true;
    o.args = {L"--text-height", L"5"};
    ASSERT_TRUE(cad.start(o));
    ASSERT_TRUE(body.Connect(false));
    cad.clear_log();

    RefArg height;
    ASSERT_TRUE(body.acGetTextHeight(height)) << error_line();
    EXPECT_EQ(height.out, Value::text(u"5.0000"));
    // The Enters step through the prompts of -STYLE as far as the height, and the ^C leaves the
    // command without changing the style.
    EXPECT_EQ(received(), as_logged({"-STYLE^M^M^M", "^C"}));

    AnsweredBoxes answered;
    answered.boxes.answers = {7};
    // The answer 7 makes the check fail with error 1000, which proves that the box was shown and
    // its answer used.
    EXPECT_FALSE(body.acCheckTextHeight(true, height));
    EXPECT_EQ(error_line(), error_line(1000, u"acCheckTextHeight"));
    ASSERT_EQ(answered.boxes.shown.size(), 1u);
    const std::u16string& shown = answered.boxes.shown[0].text;
    // Only the first line of the message is compared. The height appears as "5" although it was
    // read as "5.0000".
    EXPECT_EQ(shown.substr(0, shown.find(u"\r\n")), u"文字スタイル管理(STYLE)で「高さ」が「5」に固定されています。");
    // Drops the input of the height check, so the next comparison sees only the text command.
    received();

    ASSERT_TRUE(body.acText(u"L", 0, 0, 1, 0, u"固定", Value::missing(), Value::missing())) << error_line();
    ASSERT_TRUE(cad.wait_idle());
    const bool early = GetParam().acad_version < 2004;
    // A style with a fixed height does not prompt for one, so only the rotation 0 is typed before
    // the text. The height 1 passed to acText has no effect, and the drawing shows 5.
    EXPECT_EQ(received(), as_logged({early ? "_TEXT L NONE 0,0 " : "-TEXT L NONE 0,0 ", early ? "0 固定^M^M" : "0 固定^M"}));
    EXPECT_TRUE(has(" height=5 rotation=0 justify=L style=Standard text=" + u8(u"固定") + "\n")) << cad.dump();
}

// --- version ---------------------------------------------------------------------------------------

TEST_P(Operations, ProductYearAndEdition) {
    RefArg year, edition;
    ASSERT_TRUE(body.acGetAcadVer(year, edition, u"")) << error_line();
    const int32_t v = GetParam().acad_version;
    EXPECT_EQ(year.out, Value::text(v == 2000 ? u"2000" : v == 2004 ? u"2004" : u"2007"));
    EXPECT_EQ(edition.out, Value::text(u"R"));
    EXPECT_EQ(received(), as_logged({"_SETVAR VERSION^M", "_SETVAR ACADVER^M"}));

    cad.stop();
    cadsim_client::Options o;
    o.version_class = GetParam().name;
    o.hidden = true;
    o.edition = "lt";
    o.args = {L"--lt-version", L"2000i"};
    ASSERT_TRUE(cad.start(o));
    ASSERT_TRUE(body.Connect(false));
    ASSERT_TRUE(body.acGetAcadVer(year, edition, u"")) << error_line();
    // The release name 2000i is reported as the year 2001, so the year is not simply copied from
    // the name.
    EXPECT_EQ(year.out, Value::text(u"2001"));
    EXPECT_EQ(edition.out, Value::text(u"LT"));
}

// --- pointer tracking --------------------------------------------------------------------------------

TEST_P(Operations, PointerOverTheViewMapsToDrawingCoordinates) {
    cad.stop();
    cadsim_client::Options o;
    o.version_class = GetParam().name;
    ASSERT_TRUE(cad.start(o));  // shown: the view must be the window under the pointer
    ASSERT_TRUE(body.Connect(true));
    HWND view = FindWindowExW(cad.windows().main, nullptr, L"MDIClient", nullptr);
    // The null check matters: FindWindowExW with a null parent would search the top-level windows
    // instead.
    view = view ? FindWindowExW(view, nullptr, L"CadsimView", nullptr) : nullptr;
    ASSERT_NE(view, nullptr);
    // The main window is kept above the others, because the mapping depends on which window lies
    // under the pointer.
    SetWindowPos(cad.windows().main, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    RECT client;
    ASSERT_TRUE(GetClientRect(view, &client));
    // A client rectangle starts at 0,0, so right and bottom are its width and height.
    const double w = client.right, h = client.bottom;
    POINT origin{0, 0};
    ClientToScreen(view, &origin);

    VirtualPlatform platform;  // the pointer is placed through the input seam
    const auto point_at = [&](int px, int py) {
        platform.input.cursor_x = origin.x + px;
        platform.input.cursor_y = origin.y + py;
    };
    point_at(static_cast<int>(w / 2), static_cast<int>(h / 2));
    ASSERT_TRUE(body.acStartMousePos()) << error_line();
    // The view is measured once, at the start. The position reads that follow send nothing, as the
    // empty log at the end confirms.
    EXPECT_EQ(received(), as_logged({"_SETVAR VIEWSIZE^M", "_SETVAR VIEWCTR^M"}));

    // VIEWSIZE 297 and VIEWCTR 210,148.5: the view is 297 high and w / h times as wide.
    const double vh = 297, vw = w * vh / h;
    struct Case {
        // The last case pixel is one less than the size, since the width and height themselves
        // already lie outside the view.
        int px, py;
    } cases[] = {{0, 0}, {static_cast<int>(w) - 1, static_cast<int>(h) - 1}, {10, 20}};
    for (const Case& c : cases) {
        point_at(c.px, c.py);
        RefArg x, y;
        ASSERT_TRUE(body.acGetMousePos(x, y)) << c.px;
        EXPECT_NEAR(x.out.raw_double(), vw / w * c.px + (210 - vw / 2), 1e-9) << c.px;
        // Screen y grows downwards and drawing y upwards, so the pixel is subtracted. Row 0 gives
        // 297 - 0 + (148.5 - 148.5) = 297, the top edge.
        EXPECT_NEAR(y.out.raw_double(), vh - vh / h * c.py + (148.5 - vh / 2), 1e-9) << c.py;
    }
    // Just beside the view: another window.
    point_at(origin.x >= 3 ? -3 : static_cast<int>(w) + 3, 5);
    // Checks the set-up itself: the chosen point, left of the view if there is room and otherwise
    // right of it, must belong to another window.
    ASSERT_NE(WindowFromPoint(POINT{platform.input.cursor_x, platform.input.cursor_y}), view);
    RefArg x, y;
    EXPECT_FALSE(body.acGetMousePos(x, y));
    // On failure the outputs stay unwritten, so a caller keeps its earlier values.
    EXPECT_FALSE(x.written);
    EXPECT_TRUE(received().empty());
}

// --- the application going away -----------------------------------------------------------------------

TEST_P(Operations, ThePointWaitEndsWhenTheApplicationCloses) {
    VirtualPlatform platform;  // virtual time: the wait polls without sleeping
    int pumps = 0;
    platform.clock.on_messages = [&] {
        // Testing for equality stops cadsim once only, on the fortieth round, although the
        // callback keeps running.
        if (++pumps == 40) cad.stop();  // while the user should pick
    };
    RefArg x, y, z, cancel;
    EXPECT_FALSE(body.acGetPoint(u"", u"", x, y, z, cancel, true));
    EXPECT_EQ(body.get_ErrNumber(), kErrorBase + 1002);
    const std::u16string trail = body.get_ErrSource();
    // Only the two ends of the trail are compared, the first 24 characters and the last 7. The
    // steps between depend on where the wait was when cadsim closed.
    EXPECT_EQ(trail.substr(0, 24), u"acGetPoint->acWaitPrompt") << u8(trail);
    EXPECT_EQ(trail.substr(trail.size() - 7), u"Connect") << u8(trail);
}

TEST_P(Operations, APointWaitEndsWhenTheApplicationFreezes) {
    VirtualPlatform platform;
    body.put_CommandTimeOut(1000);  // each message to the application waits at most this long
    bool queued = false;
    platform.clock.on_messages = [&] {
        // The hang of 6000 ms is well above the limit of 1000, so a prompt read is sure to go
        // unanswered. It is queued only at the point prompt, after the precision has been read.
        if (!queued && cad.prompt().find(u8(u"点を指定")) != std::string::npos) queued = cad.queue("hang 6000");
    };
    RefArg x, y, z, cancel;
    // The prompt read that went unanswered for longer than the limit ends the wait with 1002;
    // without the limit the wait would go on after the application woke up, for a pick that
    // never comes. (On Windows the read returns at the limit; Wine 8 returns it, with the
    // time-out error, only once the application answers again.)
    EXPECT_FALSE(body.acGetPoint(u"", u"", x, y, z, cancel, true));
    // Shows that the operation reached the point prompt, so the error comes from the hang and not
    // from an earlier step.
    EXPECT_TRUE(queued);
    EXPECT_EQ(error_line(), error_line(1002, u"acGetPoint->acWaitPrompt->acGetPrompt"));
    // The allowance exceeds the 6000 ms of the hang, so cadsim has time to wake up and close.
    cad.stop(8000);
}

INSTANTIATE_TEST_SUITE_P(Classes, Operations, ::testing::ValuesIn(kVersionClasses),
                         [](const auto& info) { return std::string("v") + info.param.name; });

}  // namespace
}  // namespace tav::testing
