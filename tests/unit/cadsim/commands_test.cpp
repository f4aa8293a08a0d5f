// Prompts and printed output of each command, as the command line and the history show them.
#include <gtest/gtest.h>

#include "session.h"

namespace cadsim::test {
namespace {

using V = VersionClass;

// Feeds typed command texts to a Session and checks what the engine shows or holds afterwards.
// Three table-driven suites share one pattern: a case struct lists the steps, the test body runs
// them on its own Session, and a table supplies the cases. Prompts compares the final command
// line, Outputs compares the end of the history from a chosen echo onwards, and Effects looks for
// pieces of text in the model dump. The single tests at the end cover options, absence of an
// entity, and sequences where checks come between steps. Prompts and output are literal text, so a
// change of wording in the engine has to be made here too.
struct PromptCase {
  const char* name;
  // Also decides the wording: the v2000 cases expect half-width katakana, the later ones
  // full-width.
  V version;
  std::vector<std::string> steps;
  const char* prompt;  // the command line afterwards
};

class Prompts : public ::testing::TestWithParam<PromptCase> {};

// The comparison comes after the last step, so a case says nothing about the prompts it passed on
// the way. The expected text includes the blank after the colon and whatever has been typed but
// not yet entered.
TEST_P(Prompts, CommandLineShowsThePrompt) {
  Session s(GetParam().version);
  s.run(GetParam().steps);
  EXPECT_EQ(s.engine->prompt_line(), GetParam().prompt);
}

// In typed text a blank or ^M ends an entry and ^C cancels, so blanks at the end of a step count.
// In "-TEXT BL 1,2 5 " the blanks start the command, then enter the alignment, the point and the
// height 5, which leaves the angle question. TypedTextStaysOnTheLine has no blank after _QSELECT,
// so the name still stands behind the prompt. Refused entries such as purple, 0.33 or nolayer must
// leave the same question open. An apostrophe starts a command inside another: its prompt gets >>
// in front, and one ^C returns to the outer prompt.
const PromptCase kPrompts[] = {
    {"Idle2000", V::v2000, {}, "ｺﾏﾝﾄﾞ: "},
    {"Idle2004", V::v2004, {}, "コマンド: "},
    {"Idle2007", V::v2007, {}, "コマンド: "},
    {"TypedTextStaysOnTheLine", V::v2004, {"type _QSELECT"}, "コマンド: _QSELECT"},
    {"SetvarValue", V::v2004, {"type _SETVAR LUPREC^M"}, "LUPREC の新しい値を入力 <4>: "},
    {"SetvarTextValue", V::v2004, {"type _SETVAR MODEMACRO^M"}, "MODEMACRO の新しい値を入力 または . (なし) <\"\">: "},
    {"SetvarNamePrompt", V::v2004, {"type _SETVAR "}, "変数名を入力 または [?] <LUPREC>: "},
    {"VariableAsCommand", V::v2004, {"type CECOLOR "}, "CECOLOR の新しい値を入力 または . (なし) <\"BYLAYER\">: "},
    {"TransparentSetvarInsideLine", V::v2004, {"type _LINE 0,0 '_SETVAR LUPREC^M"}, ">>LUPREC の新しい値を入力 <4>: "},
    {"CancelOfTransparentReturnsToOuterPrompt", V::v2004, {"type _LINE 0,0 '_SETVAR LUPREC^M^C"},
     "次の点を指定 または [元に戻す(U)]: "},
    {"LayerOptions2000", V::v2000, {"type _-LAYER "},
     "ｵﾌﾟｼｮﾝを入力 [?/作成(M)/設定(S)/新規作成(N)/ｵﾝ(ON)/ｵﾌ(OFF)/色(C)/線種(L)/線の太さ(LW)/印刷(P)/ﾌﾘｰｽﾞ(F)/"
     "ﾌﾘｰｽﾞ解除(T)/ﾛｯｸ(LO)/ﾛｯｸ解除(U)/状態(A)]: "},
    {"LayerSetExisting", V::v2004, {"type _-LAYER S 0^M"},
     "オプションを入力 [?/作成(M)/設定(S)/新規作成(N)/オン(ON)/オフ(OFF)/色(C)/線種(L)/線の太さ(LW)/印刷(P)/フリーズ(F)/"
     "フリーズ解除(T)/ロック(LO)/ロック解除(U)/状態(A)]: "},
    {"LayerSetMissingAsksAgain", V::v2004, {"type _-LAYER S nolayer^M"}, "現在層にする画層名を入力 または <オブジェクトを選択>: "},
    {"LayerColorAsksForLayers", V::v2004, {"type -LAYER M L1^MC 1^M"}, "色 1 (レッド) を設定する画層名を入力 <L1>: "},
    {"LayerColorRefused", V::v2004, {"type -LAYER C purple^M"}, "色の英語名または番号 (1-255) を入力: "},
    {"LayerLinetype", V::v2004, {"type -LAYER L dashed^M"}, "線種 \"DASHED\" を設定する画層名を入力 <0>: "},
    {"LayerLineweight", V::v2004, {"type -LAYER LW 0.25^M"}, "線の太さ 0.25mm を設定する画層名を入力 <0>: "},
    {"LayerLineweightRefused", V::v2004, {"type -LAYER LW 0.33^M"}, "線の太さを入力 (0.0mm - 2.11mm): "},
    {"LayerPlot", V::v2004, {"type -LAYER P N^M"}, "印刷設定を変更する画層名を入力 <0>: "},
    {"LayerStateOptions", V::v2004, {"type _-LAYER A "},
     "オプションを入力 [?/保存(S)/復元(R)/編集(E)/名前変更(N)/削除(D)/読み込み(I)/書き出し(EX)] <終了>: "},
    {"LayerStateDeleteKeepsNameUntilEnter", V::v2004, {"type _-LAYER A D Tavolin"}, "削除する画層状態名を入力: Tavolin"},
    {"LayerStateRestoreMissingAsksAgain", V::v2004, {"type _-LAYER A R Tavolin^M"}, "復元する画層状態名を入力 [?]: "},
    {"TextAsksHeight", V::v2004, {"type -TEXT  NONE 1,2 "}, "高さを指定 <2.5000>: "},
    {"TextWithAlignment", V::v2004, {"type -TEXT MC NONE 1,2 "}, "高さを指定 <2.5000>: "},
    {"TextAngleAfterHeight", V::v2004, {"type -TEXT BL 1,2 5 "}, "文字列の角度を指定 <0>: "},
    {"TextWaitsForTheString", V::v2004, {"type -TEXT BL 1,2 5 0 "}, "文字列を入力: "},
    {"StyleHeightAfterTwoEnters", V::v2004, {"type -STYLE^M^M^M"}, "文字の高さを指定 <0.0000>: "},
    {"SelectAsksForObjects", V::v2004, {"type _SELECT "}, "オブジェクトを選択: "},
    {"ChangeAsksForThePoint", V::v2004, {"type _LINE 0,0 1,1  _CHANGE L  "}, "変更点を指定 または [プロパティ(P)]: "},
    {"UndoOptions", V::v2004, {"type _UNDO "},
     "元に戻す操作の数を入力 または [自動(A)/コントロール(C)/開始(BE)/終了(E)/マーク(M)/後退(B)] <1>: "},
    {"NewTemplate", V::v2004, {"type FILEDIA 0 NEW "}, "テンプレート ファイル名を入力 または [. (なし)] <acadiso.dwt>: "},
    {"SaveasFormat", V::v2004, {"type FILEDIA 0 SAVEAS "},
     "ファイル形式を入力 [R14(LT98&LT97)/2000(LT2000)/2004(LT2004)/Standards(S)/DXF(DXF)/Template(T)] <2004>: "},
    {"SaveasName", V::v2004, {"type FILEDIA 0 SAVEAS ^M"}, "図面の名前を付けて保存 <C:\\work\\Drawing1.dwg>: "},
    {"SaveName", V::v2004, {"type FILEDIA 0 SAVE "}, "図面の名前を付けて保存 <C:\\work\\Drawing1.dwg>: "},
    {"ScriptName", V::v2004, {"type 'SCRIPT "}, "スクリプト ファイル名を入力 <C:\\work\\Drawing1.scr>: "},
    {"DxfoutOptions", V::v2004, {"type _FILEDIA 0^M_DXFOUT^MC:\\t\\a.dxf^M"},
     "小数点以下の精度を入力 (0 から 16) または [オブジェクト(O)/バイナリ(B)/バージョン(V)] <16>: "},
    {"DxfoutIdleAfterWriting", V::v2004, {"type _FILEDIA 0^M_DXFOUT^MC:\\t\\a.dxf^MV 2000 16^M"}, "コマンド: "},
    {"InsertMissingFileEndsTheCommand", V::v2004, {"type _-INSERT^M*C:\\t\\none.dxf^M"}, "コマンド: "},
    {"FileDialogsOnEndTheCommand", V::v2004, {"type OPEN "}, "コマンド: "},
};

// GoogleTest builds the test name from this string, so a case name must be unique within its table
// and hold just ASCII letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Commands, Prompts, ::testing::ValuesIn(kPrompts),
                         [](const auto& info) { return std::string(info.param.name); });

struct OutputCase {
  const char* name;
  V version;
  std::vector<std::string> steps;
  // The text must not come again later in the output, or the comparison would start too late.
  // AreaAddMode keeps the "、" after 2.0000 for this reason: without it the total line, which also
  // contains "面積 = 2.0000", would be the last match.
  const char* echo;    // history is taken from the last occurrence of this text
  // Reaches to the end of the history, so it closes with the prompt that is open by then. That
  // prompt has no blank after its colon here, unlike the text that prompt_line() returns.
  const char* output;  // expected there, exactly
};

class Outputs : public ::testing::TestWithParam<OutputCase> {};

// Equality covers everything after the echo, so one extra printed line fails the case even when
// the expected lines are all there.
TEST_P(Outputs, HistoryShowsTheEchoAndOutput) {
  EngineOptions o;
  Session s(GetParam().version, o);
  s.run(GetParam().steps);
  EXPECT_EQ(s.history_after(GetParam().echo), GetParam().output);
}

// The figures can be checked by hand. AreaByPoints is a triangle with sides 10, 5 and √125 =
// 11.1803, so its area is 25 and its perimeter 26.1803. AreaAddMode has sides 2, 2 and 2.8284,
// together 6.8284. Dist2004 measures √200 = 14.1421; AUPREC 8 lengthens the angles while the
// distances keep four decimals, which follow LUPREC, as IdAtEightDecimals shows.
const OutputCase kOutputs[] = {
    {"IdPicked", V::v2004, {"type _ID ", "point 10.5,-3.25"}, "_ID",
     "_ID\r\n点を指定: \r\nX = 10.5000     Y = -3.2500     Z = 0.0000\r\nコマンド:"},
    {"IdAtEightDecimals", V::v2004, {"type LUPREC 8^M_ID 1,2,3 "}, "_ID",
     "_ID\r\n点を指定: 1,2,3\r\nX = 1.00000000     Y = 2.00000000     Z = 3.00000000\r\nコマンド:"},
    {"IdLastPoint", V::v2004, {"type _ID 4,5 _ID @ "}, "点を指定: @",
     "点を指定: @\r\nX = 4.0000     Y = 5.0000     Z = 0.0000\r\nコマンド:"},
    {"IdCancelled2000", V::v2000, {"type _ID ", "escape"}, "_ID", "_ID\r\n点を指定: *ｷｬﾝｾﾙ*\r\nｺﾏﾝﾄﾞ:"},
    {"CancelAtIdle", V::v2004, {"type ^C"}, "コマンド: *", "コマンド: *キャンセル*\r\nコマンド:"},
    {"Dist2000", V::v2000, {"type _DIST 0,0 3,4 "}, "ﾃﾞﾙﾀ X",
     "ﾃﾞﾙﾀ X = 3.0000,  ﾃﾞﾙﾀ Y = 4.0000,  ﾃﾞﾙﾀ Z = 0.0000\r\nｺﾏﾝﾄﾞ:"},
    {"Dist2004", V::v2004, {"type AUPREC 8^M_DIST 0,0 ", "point 10,10"}, "長さ",
     "長さ = 14.1421,  XY平面の角度 = 45.00000000,  XY平面からの角度 = 0.00000000\r\n"
     "デルタ X = 10.0000,  デルタ Y = 10.0000,  デルタ Z = 0.0000\r\nコマンド:"},
    {"AreaByPoints", V::v2004, {"type _AREA^M", "point 0,0", "point 10,0", "point 10,5", "enter"}, "面積",
     "面積 = 25.0000、周長 = 26.1803\r\nコマンド:"},
    {"AreaAddMode", V::v2004, {"type _AREA^MA 0,0 2,0 2,2 ^M^M"}, "面積 = 2.0000、",
     "面積 = 2.0000、周長 = 6.8284\r\n総面積 = 2.0000\r\n"
     "(加算モード) 最初のコーナーの点を指定 または [オブジェクト(O)/面積を加える(A)/面積を除く(S)]: \r\nコマンド:"},
    {"AreaOfCircle", V::v2004, {"type _CIRCLE 0,0 1 _AREA^MO ", "select 1"}, "面積", "面積 = 3.1416、円周 = 6.2832\r\nコマンド:"},
    {"ReadOnlyText", V::v2004, {"type _SETVAR ACADVER^M"}, "ACADVER =", "ACADVER = \"16.0s\" (読み込み専用)\r\nコマンド:"},
    {"ReadOnlyPoint", V::v2004, {"type _SETVAR VIEWCTR^M"}, "VIEWCTR =",
     "VIEWCTR = 210.0000,148.5000,0.0000 (読み込み専用)\r\nコマンド:"},
    {"ReadOnlyReal", V::v2004, {"type _SETVAR VIEWSIZE^M"}, "VIEWSIZE =", "VIEWSIZE = 297.0000 (読み込み専用)\r\nコマンド:"},
    {"ReadOnlyInteger", V::v2004, {"type _SETVAR dwgtitled^M"}, "DWGTITLED =", "DWGTITLED = 0 (読み込み専用)\r\nコマンド:"},
    {"UnknownVariable", V::v2004, {"type _SETVAR NOSUCH^M"}, "NOSUCH", "NOSUCH\r\n変数名が不明です。\r\nコマンド:"},
    {"VersionMissingInFullEdition", V::v2004, {"type _SETVAR VERSION^M"}, "VERSION", "VERSION\r\n変数名が不明です。\r\nコマンド:"},
    {"InvalidValueAsksAgain", V::v2004, {"type LUPREC 9^M"}, "<4>: 9",
     "<4>: 9\r\n値は 0 から 8 の間で指定してください。\r\nLUPREC の新しい値を入力 <4>:"},
    {"Getenv", V::v2004, {"type _GETENV \"MaxArray\"^M"}, "_GETENV",
     "_GETENV\r\n変数名を入力: \"MaxArray\"\r\n100000\r\nコマンド:"},
    {"SetenvThenGetenv", V::v2004, {"type _SETENV \"My Key\"^M\"a b\"^M_GETENV \"My Key\"^M"}, "\"My Key\"\r\n",
     "\"My Key\"\r\na b\r\nコマンド:"},
    {"SelectCount", V::v2004, {"type _LINE 0,0 1,1 2,0  _SELECT ", "select 2", "type _SELECT P^M^M"}, "選択: P",
     "選択: P\r\n認識された数: 2\r\nオブジェクトを選択: \r\nコマンド:"},
    {"SelectNothingPrevious", V::v2004, {"type _SELECT P^M^M"}, "選択: P",
     "選択: P\r\n以前の選択セットはありません。\r\nオブジェクトを選択: \r\nコマンド:"},
    {"SelectPickedEndsAtOnce", V::v2004, {"type _LINE 0,0 1,1 2,0  ", "pick 1 2", "type _SELECT "}, "_SELECT",
     "_SELECT\r\n認識された数: 2\r\nコマンド:"},
    {"ChangeLeavesLockedOut", V::v2004, {"type _LINE 0,0 1,1  -LAYER LO 0^M^M_CHANGE L  "}, "_CHANGE",
     "_CHANGE\r\nオブジェクトを選択: L\r\n認識された数: 1\r\n1 個はロックされた画層上にあります。\r\nオブジェクトを選択: \r\nコマンド:"},
    {"UndoPrintsTheCommand", V::v2004, {"type _SELECT L  UNDO 1 "}, "UNDO",
     "UNDO\r\n元に戻す操作の数を入力 または [自動(A)/コントロール(C)/開始(BE)/終了(E)/マーク(M)/後退(B)] <1>: 1\r\n"
     "SELECT\r\nコマンド:"},
    {"UnknownCommand", V::v2004, {"type FOO "}, "コマンド: FOO", "コマンド: FOO\r\nコマンド名が不明です \"FOO\"。\r\nコマンド:"},
    {"LayerStateNotFound", V::v2004, {"type _-LAYER A R Nothing^M"}, "[?]: Nothing",
     "[?]: Nothing\r\n画層状態 \"Nothing\" が見つかりません。\r\n復元する画層状態名を入力 [?]:"},
};

// Three suites use the prefix "Commands"; the suite name after it keeps the full test names apart.
INSTANTIATE_TEST_SUITE_P(Commands, Outputs, ::testing::ValuesIn(kOutputs),
                         [](const auto& info) { return std::string(info.param.name); });

// Has no version field because the test body runs its cases as v2004.
struct ModelCase {
  const char* name;
  std::vector<std::string> steps;
  // A fact may be part of a line, as in "entity 1 LINE layer=L2". Where a value ends the line, a
  // closing \n pins it: "undo=1" alone would also match undo=10.
  std::vector<const char*> facts;  // lines of the dump that must be there
};

class Effects : public ::testing::TestWithParam<ModelCase> {};

// Facts are searched one by one, so neither their order nor their being on the same line is
// checked. A missing one prints the whole dump, and the loop goes on to the next.
TEST_P(Effects, ModelShowsTheEffect) {
  EngineOptions o;
  Session s(V::v2004, o);
  s.run(GetParam().steps);
  std::string d = s.engine->dump();
  for (const char* f : GetParam().facts) EXPECT_NE(d.find(f), std::string::npos) << f << "\n" << d;
}

// UndoOneStep draws with two commands and takes one back, which leaves undo=1; UndoGroup puts the
// same two between BE and E, so a single UNDO 1 brings the count to 0, and the ^C^C in between
// must not close the group. Line weights are dumped in hundredths of a millimetre: 0.35 becomes
// lw=35. LayerFlags also fixes what a new layer starts with: colour 7, Continuous and lw=-3. The
// string of TEXT is an entry that a blank does not end, hence "Hello World". Environment names are
// stored in capitals and without their quotes.
const ModelCase kEffects[] = {
    {"Line", {"type _LINE NONE 0,0 NONE 10.5,-2  "}, {"entity 1 LINE layer=0 color=BYLAYER ltype=ByLayer lw=-1 from=0,0,0 to=10.5,-2,0"}},
    {"LineUsesCurrentSettings", {"type CECOLOR 1^MCELTYPE dashed^MCELWEIGHT 25^M_LINE 0,0 1,0  "},
     {"entity 1 LINE layer=0 color=1 ltype=DASHED lw=25"}},
    {"Circle", {"type _CIRCLE NONE 1,2 2.5 "}, {"entity 1 CIRCLE layer=0 color=BYLAYER ltype=ByLayer lw=-1 center=1,2,0 radius=2.5"}},
    {"RectangleByCorners", {"type _RECTANGLE NONE 0,0 ", "point 4,3"},
     {"entity 1 LWPOLYLINE", "closed=1 points=0,0,0;4,0,0;4,3,0;0,3,0"}},
    {"TextSingleLine", {"type -TEXT BL NONE 1,2 5 30 Hello World^M"},
     {"entity 1 TEXT layer=0 color=BYLAYER ltype=ByLayer lw=-1 at=1,2,0 height=5 rotation=30 justify=BL style=Standard text=Hello World",
      "var TEXTSIZE=5\n"}},
    {"TextMultiLine", {"type _TEXT  1,2 2 0 one^Mtwo^M^M"}, {"entity 1 TEXT", "text=one", "entity 2 TEXT", "text=two"}},
    {"StyleHeight", {"type -STYLE^M^M^M3^M^M^M^M^M^M"}, {"style Standard font=txt height=3"}},
    {"EraseLast", {"type _LINE 0,0 1,0  _CIRCLE 0,0 1 ERASE L  "}, {"entity 1 LINE"}},
    {"UndoOneStep", {"type _LINE 0,0 1,0  _CIRCLE 0,0 1 _UNDO 1 "}, {"entity 1 LINE", "undo=1\n"}},
    {"UndoGroup", {"type _UNDO BE^M_LINE 0,0 1,0  _CIRCLE 0,0 1 ^C^C_UNDO E _UNDO 1 "}, {"undo=0\n"}},
    {"LayerMakeWithProperties", {"type _-LAYER M Walls^MC red^M^ML HIDDEN^M^MLW 0.35^M^MP N^M^M^M"},
     {"layer Walls color=1 ltype=HIDDEN lw=35 plot=0 on=1 frozen=0 locked=0", "var CLAYER=Walls\n"}},
    {"LayerFlags", {"type -LAYER N A,B^MOFF A^MF B^MLO A^M^M"},
     {"layer A color=7 ltype=Continuous lw=-3 plot=1 on=0 frozen=0 locked=1", "layer B color=7 ltype=Continuous lw=-3 plot=1 on=1 frozen=1 locked=0"}},
    {"ChangeLayer", {"type -LAYER N L2^M^M_LINE 0,0 1,0  _CHANGE L  P LA L2^M^M"}, {"entity 1 LINE layer=L2"}},
    {"Copy", {"type _LINE 0,0 1,0  COPY L  0,0 5,5 ^M"}, {"entity 2 LINE", "from=5,5,0 to=6,5,0"}},
    {"SetenvStores", {"type _SETENV \"Key\"^M\"Value\"^M"}, {"env KEY=Value"}},
    {"PickedObjectsAreErased", {"type _LINE 0,0 1,0  _LINE 0,1 1,1  ", "pick 2", "type ERASE "}, {"entity 1 LINE", "picked=\n"}},
};

INSTANTIATE_TEST_SUITE_P(Commands, Effects, ::testing::ValuesIn(kEffects),
                         [](const auto& info) { return std::string(info.param.name); });

// The Effects table can show that something is present but not that it is gone, so the erased
// circle is checked here. The first blank after L enters the choice, the second ends the selection
// and lets ERASE act.
TEST(Commands, ErasedEntityIsGone) {
  Session s;
  s.run({"type _LINE 0,0 1,0  _CIRCLE 0,0 1 ERASE L  "});
  EXPECT_FALSE(s.dump_has("CIRCLE"));
}

TEST(Commands, ReadOnlyOptionAndFixedHeight) {
  EngineOptions o;
  // Makes an otherwise writable variable answer with its value and the read-only note instead of
  // asking for a new one.
  o.read_only = {"LUPREC"};
  o.fixed_text_height = 3.5;
  // VERSION is known in this edition; VersionMissingInFullEdition holds the opposite case with the
  // default options.
  o.edition = Edition::lt;
  Session s(V::v2004, o);
  s.run({"type _SETVAR LUPREC^M"});
  EXPECT_EQ(s.history_after("LUPREC ="), "LUPREC = 4 (読み込み専用)\r\nコマンド:");
  s.run({"type _SETVAR VERSION^M"});
  EXPECT_EQ(s.history_after("VERSION ="), "VERSION = \"2004\" (読み込み専用)\r\nコマンド:");
  // With a fixed height the height question drops out and the angle follows the point directly.
  // Under default options the same place asks for the height, as in TextAsksHeight.
  s.run({"type -TEXT L 1,1 "});
  EXPECT_EQ(s.engine->prompt_line(), "文字列の角度を指定 <0>: ");
  // The -TEXT command above is still waiting for its angle, so ^C has to end it before -STYLE can
  // start. The fixed height then appears as the style's default, where it is otherwise 0.0000.
  s.run({"type ^C-STYLE^M^M^M"});
  EXPECT_EQ(s.engine->prompt_line(), "文字の高さを指定 <3.5000>: ");
}

// Compares the whole history from the first prompt on. Typed names keep their case and underscore,
// the blank that ended _setvar shows as a line break, and the engine's own prompt still writes
// LUPREC in capitals.
TEST(Commands, TypedTextEchoesAsTyped) {
  Session s(V::v2000);
  s.run({"type _setvar luprec^M^C"});
  EXPECT_EQ(s.engine->history(),
            "ｺﾏﾝﾄﾞ: _setvar\r\n変数名を入力 または [?] <LUPREC>: luprec\r\nLUPREC の新しい値を入力 <4>: *ｷｬﾝｾﾙ*\r\nｺﾏﾝﾄﾞ:");
}

// "select+" adds to the open selection and leaves the request standing, whereas the plain "select"
// in SelectCount finishes it, so that the next typed text starts a new command.
TEST(Commands, SelectionEndsOnlyWithEnter) {
  Session s;
  s.run({"type _LINE 0,0 1,1 2,0  _SELECT ", "select+ 1"});
  EXPECT_EQ(s.engine->prompt_line(), "オブジェクトを選択: ");
  s.run({"select+ id 2", "enter"});
  EXPECT_TRUE(s.engine->idle());
  // Both additions must end up in one previous set; the closing \n rules out further numbers after
  // 2.
  EXPECT_TRUE(s.dump_has("previous=1 2\n"));
}

}  // namespace
}  // namespace cadsim::test
