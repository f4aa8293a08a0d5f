// acSetCLayer, the layer states and the layer table against a scripted layer command.
#include "operations_fixture.h"

namespace tav::testing {
namespace {

// The prompts here double as the host's answers: the cases below tell a layer that exists from one
// that does not only by which prompt stands after "_-LAYER S". kOptions means the name was
// accepted, kSetName that a layer name is still wanted.
constexpr char16_t kOptions[] = u"オプションを入力 [?/作成(M)/設定(S)/色(C)/線種(L)/線の太さ(LW)/印刷(P)/状態(A)]: ";
constexpr char16_t kSetName[] = u"現在層にする画層名を入力 または <オブジェクトを選択>: ";
// A refused colour leaves this question standing; an accepted one moves on to asking for the layer
// that gets it.
constexpr char16_t kColorName[] = u"色の英語名または番号 (1-255) を入力: ";
constexpr char16_t kWeightValue[] = u"線の太さを入力 (0.0mm - 2.11mm): ";
constexpr char16_t kStateOptions[] =
    u"オプションを入力 [?/保存(S)/復元(R)/編集(E)/名前変更(N)/削除(D)/読み込み(I)/書き出し(EX)] <終了>: ";

class SetCLayer : public OperationsTest {};

// The fields from layer to overwrite stand in the order of acSetCLayer's arguments. PrintTo makes
// a failure show the case name instead of the raw members.
struct SetCLayerCase {
    const char* name;
    std::u16string layer;
    Value color;
    std::u16string linetype;
    Value weight;
    // Empty types no P step; "n" becomes "P N" and "yes" becomes "P P".
    std::u16string print_out;
    bool overwrite;
    std::vector<Line> dialogue;
    friend void PrintTo(const SetCLayerCase& c, std::ostream* os) { *os << c.name; }
};

class SetCLayerBranches : public OperationsTest, public ::testing::WithParamInterface<SetCLayerCase> {};

TEST_P(SetCLayerBranches, TypesTheTextsOfItsBranch) {
    const SetCLayerCase& c = GetParam();
    say(c.dialogue);
    EXPECT_TRUE(body.acSetCLayer(c.layer, c.color, c.linetype, c.weight, c.print_out, c.overwrite)) << error_line();
    // expected() lists every input of the dialogue, so a step left out, added or typed in another
    // order fails here.
    EXPECT_EQ(typed, expected());
    // The idle prompt shows that the layer command was left and the next member can start typing.
    EXPECT_EQ(u8(host.prompt), u8(kIdle));
}

// An empty text stands for a setting that was not given; its C or LW step is then missing from the
// dialogue.
const Value kNoValue = Value::text(u"");

// In "overwrite" the layer exists, so S is accepted, yet ^C^M leaves the command and -LAYER M
// starts the setup inside _UNDO BE and _UNDO E. Each setting is typed, then ^M takes the layer
// offered in angle brackets: real 0.25 gives "LW 0.25" and a bare ^M. The P step sends both
// answers in one input, hence its two ^M. The ^M at the options prompt ends the command before the
// group is closed.
INSTANTIATE_TEST_SUITE_P(
    Cases, SetCLayerBranches,
    ::testing::Values(
        // An existing layer without OverWrite only becomes current.
        SetCLayerCase{"existing", u"壁", kNoValue, u"", kNoValue, u"", false,
                      {{u"_-LAYER S 壁^M", kOptions}, {u"^M", kIdle}}},
        // A missing layer is made in an undo group, which closes once the layer is set up.
        SetCLayerCase{"missing",
                      u"壁",
                      Value::int32(1),
                      u"HIDDEN",
                      kNoValue,
                      u"",
                      false,
                      {{u"_-LAYER S 壁^M", kSetName},
                       {u"^C^M", kIdle},
                       {u"_UNDO BE^M", kIdle},
                       {u"-LAYER M 壁^M", kOptions},
                       {u"C 1^M", u"色 1 (レッド) を設定する画層名を入力 <壁>: "},
                       {u"^M", kOptions},
                       {u"L HIDDEN^M", u"線種 \"HIDDEN\" を設定する画層名を入力 <壁>: "},
                       {u"^M", kOptions},
                       {u"^M", kIdle},
                       {u"_UNDO E ", kIdle}}},
        // OverWrite applies the settings to an existing layer too.
        SetCLayerCase{"overwrite",
                      u"柱",
                      Value::text(u"red"),
                      u"",
                      Value::real(0.25),
                      u"n",
                      true,
                      {{u"_-LAYER S 柱^M", kOptions},
                       {u"^C^M", kIdle},
                       {u"_UNDO BE^M", kIdle},
                       {u"-LAYER M 柱^M", kOptions},
                       {u"C red^M", u"色 1 (レッド) を設定する画層名を入力 <柱>: "},
                       {u"^M", kOptions},
                       {u"LW 0.25^M", u"線の太さ 0.25mm を設定する画層名を入力 <柱>: "},
                       {u"^M", kOptions},
                       {u"P N^M^M", kOptions},
                       {u"^M", kIdle},
                       {u"_UNDO E ", kIdle}}},
        SetCLayerCase{"plotted",
                      u"A",
                      kNoValue,
                      u"",
                      kNoValue,
                      u"yes",
                      true,
                      {{u"_-LAYER S A^M", kOptions},
                       {u"^C^M", kIdle},
                       {u"_UNDO BE^M", kIdle},
                       {u"-LAYER M A^M", kOptions},
                       {u"P P^M^M", kOptions},
                       {u"^M", kIdle},
                       {u"_UNDO E ", kIdle}}}),
    [](const ::testing::TestParamInfo<SetCLayerCase>& info) { return std::string(info.param.name); });

// Each case gives one setting only, so the refusal follows directly on the making of the layer.
struct RefusedCase {
    const char* name;
    Value color;
    std::u16string linetype;
    Value weight;
    Line refusal;  // the setting typed and the prompt it leaves
    // The text that tells which setting was refused; number and source are the same in all cases.
    std::u16string detail;
    friend void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }
};

class SetCLayerRefusals : public OperationsTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(SetCLayerRefusals, UndoTheGroupAndFailWithTheDetail) {
    const RefusedCase& c = GetParam();
    // The last input must first cancel whatever question the refusal left, then close the group,
    // and only then undo. With the group closed, _UNDO 1 takes back everything since _UNDO BE as
    // one step, including the new layer.
    say({{u"_-LAYER S 壁^M", kSetName},
         {u"^C^M", kIdle},
         {u"_UNDO BE^M", kIdle},
         {u"-LAYER M 壁^M", kOptions},
         c.refusal,
         {u"^C^C_UNDO E _UNDO 1 ", kIdle}});
    EXPECT_FALSE(body.acSetCLayer(u"壁", c.color, c.linetype, c.weight, u"", false));
    // error_line() gives the error the member left; the overload with arguments builds the line it
    // has to match.
    EXPECT_EQ(error_line(), error_line(1004, u"acSetCLayer", c.detail));
    EXPECT_EQ(typed, expected());
}

// The prompts left behind differ: a bad colour or weight keeps its own question, while a bad
// linetype falls back to the options. For the linetype, success therefore shows only in the
// question for a layer name. The weight 9 lies above the 2.11 its prompt allows.
INSTANTIATE_TEST_SUITE_P(
    Cases, SetCLayerRefusals,
    ::testing::Values(RefusedCase{"color", Value::text(u"purple"), u"", kNoValue, {u"C purple^M", kColorName},
                                  u"色の設定が出来ませんでした。"},
                      RefusedCase{"linetype", kNoValue, u"NOSUCH", kNoValue, {u"L NOSUCH^M", kOptions},
                                  u"線種の設定が出来ませんでした。"},
                      RefusedCase{"lineweight", kNoValue, u"", Value::real(9), {u"LW 9^M", kWeightValue},
                                  u"線の太さの設定が出来ませんでした。"}),
    [](const ::testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

// An idle prompt is neither of the two answers to S. The member has to notice it and fail rather
// than wait for a layer prompt.
TEST_F(SetCLayer, TheLayerCommandEndingEarlyIsUndoneAndFails) {
    say({{u"_-LAYER S 壁^M", kIdle}, {u"^C^C_UNDO E _UNDO 1 ", kIdle}});
    EXPECT_FALSE(body.acSetCLayer(u"壁", kNoValue, u"", kNoValue, u"", false));
    EXPECT_EQ(error_line(), error_line(1004, u"acSetCLayer", u"コマンド実行中にAutoCADがコマンド待ち状態に戻りました。"));
    EXPECT_EQ(typed, expected());
}

TEST_F(SetCLayer, ARefusedNameFailsBeforeAnythingIsTyped) {
    // With an empty dialogue the host still records each input, so the empty typed below proves
    // that nothing was sent.
    say({});
    EXPECT_FALSE(body.acSetCLayer(u"壁/柱", kNoValue, u"", kNoValue, u"", false));
    EXPECT_EQ(error_line(), error_line(1004, u"acSetCLayer", u"画層名「壁/柱」は画層名として使用できません。"));
    EXPECT_TRUE(typed.empty());
}

// The name holds a caret and an M as two plain characters. Read as caret notation they would be
// Enter: "a" would end the answer and "b" would become the next input. In the linetype, ERASE
// would likewise stand as an input of its own.
TEST_F(SetCLayer, ANameThatCaretNotationWouldCutIsRefusedToo) {
    say({});
    EXPECT_FALSE(body.acSetCLayer(u"a^Mb", kNoValue, u"", kNoValue, u"", false));
    EXPECT_EQ(error_line(), error_line(1004, u"acSetCLayer", u"画層名「a^Mb」は画層名として使用できません。"));
    EXPECT_FALSE(body.acSetCLayer(u"a", kNoValue, u"HIDDEN^MERASE", kNoValue, u"", false));
    // The linetype is reported under 1099, not under the 1004 used for a layer name.
    EXPECT_EQ(body.get_ErrNumber(), kErrorBase + 1099);
    EXPECT_TRUE(typed.empty());
}

TEST_F(SetCLayer, ARunningCommandIsCancelledFirst) {
    // Replaces the idle prompt set by the fixture, as if another command were waiting for a point.
    // This is why ^C^C comes before the usual first input.
    host.prompt = u"始点を指定: ";
    say({{u"^C^C", kIdle}, {u"_-LAYER S 0^M", kOptions}, {u"^M", kIdle}});
    EXPECT_TRUE(body.acSetCLayer(u"0", kNoValue, u"", kNoValue, u"", false)) << error_line();
    EXPECT_EQ(typed, expected());
}

// --- layer states and the layer table ---------------------------------------------------------

class LayerStates : public OperationsTest {
protected:
    // files refers to MemoryFileSystem::current() and is not owned by the fixture, so contents and
    // write refusals left by another test must go first.
    LayerStates() {
        files.files.clear();
        files.read_only.clear();
    }
    // The dialogue of acSaveLayerState; `exported` is what the export writes.
    std::vector<Line> save_dialogue(const std::u16string& exported, bool exists) {
        // These four steps have the indices 0 to 3. A state of the same name is deleted before S
        // saves a new one, and the Enter key that ends the deletion is an input of its own.
        std::vector<Line> d = {
            {u"_-LAYER A D Tavolin", u"削除する画層状態名を入力: "},
            {u"<Enter>", kStateOptions},
            {u"S Tavolin^M'GRAPHSCR^M^M", kStateOptions},
            {u"EX Tavolin^M", u"書き出すファイル名を入力 <C:\\Drawing1.las>: "},
        };
        // The path is typed without its extension, but the file appears with ".las".
        const std::u16string las = std::u16string(kTemp) + u"Tavolin.las";
        // Runs only when the host takes the input, long after this method has returned, so las and
        // exported are captured by value.
        auto write = [this, las, exported] { files.write(las, exported); };
        // The write belongs to the input that completes the export: the "Y " when the host asks
        // about replacing, otherwise the path itself.
        if (exists) {
            d.push_back({u"C:\\Temp\\Tavolin^M", u"置き換えますか? [はい(Y)/いいえ(N)] <N>: "});
            d.push_back({u"Y ", kStateOptions, u"", write});
        } else {
            d.push_back({u"C:\\Temp\\Tavolin^M", kStateOptions, u"", write});
        }
        // The saved state is removed from the drawing again once it is exported; the final ^C^C
        // then leaves the command.
        d.push_back({u"^C^C_-LAYER A D Tavolin^M", kStateOptions});
        d.push_back({u"^C^C", kIdle});
        return d;
    }
    // The text alternates between a line with a group code and a line with its value. The empty
    // line after 301 is therefore a value and must stay, or all later pairs would shift. layers
    // follows as further pairs.
    static std::u16string exported(const std::u16string& layers) {
        return u"0\r\nLAYERSTATEDICT\r\n0\r\nLAYERSTATE\r\n1\r\nTavolin\r\n91\r\n2047\r\n301\r\n\r\n" + layers;
    }
};

TEST_F(LayerStates, SaveExportsTheStateAndRewritesGroup91) {
    // The file must exist for the replace question in the dialogue to fit, and its "old" must not
    // survive.
    files.write(u"C:\\Temp\\Tavolin.las", u"old");
    say(save_dialogue(exported(u"8\r\n0\r\n90\r\n8\r\n"), true));
    ASSERT_TRUE(body.acSaveLayerState()) << error_line();
    EXPECT_EQ(typed, expected());
    // The .tmp file keeps the export as the host wrote it, with 2047 in group 91.
    EXPECT_EQ(u8(files.files[u"C:\\Temp\\Tavolin.tmp"]), u8(exported(u"8\r\n0\r\n90\r\n8\r\n")));
    // Spelled out because exported() always writes 2047; only that value changes, to 511.
    EXPECT_EQ(u8(files.files[u"C:\\Temp\\Tavolin.las"]),
              "0\r\nLAYERSTATEDICT\r\n0\r\nLAYERSTATE\r\n1\r\nTavolin\r\n91\r\n511\r\n301\r\n\r\n8\r\n0\r\n90\r\n8\r\n");
}

TEST_F(LayerStates, AnExportThatWroteNothingIsNoLayerList) {
    // A valid list from an earlier export. It must not be taken for the new one when the host
    // writes nothing.
    files.write(u"C:\\Temp\\Tavolin.las", exported(u"8\r\nold\r\n"));
    std::vector<Line> d = save_dialogue(u"", true);
    d[4].effect = nullptr;  // the replace answer does not write
    // Because exists is true, index 4 is the path and index 5 the "Y " that carries the write.
    d[5].effect = nullptr;
    say(d);
    RefArg count;
    EXPECT_FALSE(body.acGetLayerList(count));
    // The source names the whole call chain, outer member first.
    EXPECT_EQ(error_line(), error_line(1004, u"acGetLayerList->acSaveLayerState",
                                       u"画層状態ファイル「C:\\Temp\\Tavolin.las」を書き出せませんでした。"));
    EXPECT_EQ(count.out, Value::int16(0));
}

TEST_F(LayerStates, LayerListSortedAndReadBackThroughGetLayerInfo) {
    // The layers come in the order B, a, A, and the first two leave out groups 62, 6 and 2, which
    // must read back as empty texts.
    say(save_dialogue(exported(u"8\r\nB\r\n90\r\n5\r\n370\r\n-3\r\n8\r\na\r\n90\r\n8\r\n370\r\n0\r\n"
                               u"8\r\nA\r\n90\r\n10\r\n62\r\n1\r\n6\r\nHIDDEN\r\n370\r\n25\r\n2\r\nColor_1\r\n"),
                      false));
    RefArg count;
    ASSERT_TRUE(body.acGetLayerList(count)) << error_line();
    EXPECT_EQ(count.out, Value::int16(3));
    EXPECT_EQ(count.out.kind(), Value::Kind::Int16);

    struct Expected {
        const char* name;
        bool visible, frozen, locked;
        const char *color, *ltype, *lweight, *print_out, *style;
    };
    // Sorting goes by character code, so "B" stands before "a". In group 90, 1 hides, 2 freezes, 4
    // locks and 8 prints: A has 10 = 8 + 2, so it is frozen and printed; B has 5 = 4 + 1, so it is
    // hidden, locked and not printed. Group 370 is in hundredths: 25 gives "0.25", 0 gives "0" and
    // -3 "Default".
    const Expected rows[] = {{"A", true, true, false, "1", "HIDDEN", "0.25", "P", "Color_1"},
                             {"B", false, false, true, "", "", "Default", "N", ""},
                             {"a", true, false, false, "", "", "0", "P", ""}};
    for (int i = 0; i < 3; ++i) {
        // New for each row, so that an output left unwritten cannot pass with the value of the row
        // before.
        RefArg name, visible, frozen, locked, color, ltype, lweight, print_out, style;
        // Indices count from 1 up to the number acGetLayerList returned.
        ASSERT_TRUE(body.GetLayerInfo(i + 1, name, visible, frozen, locked, color, ltype, lweight, print_out, style));
        const Expected& e = rows[i];
        EXPECT_EQ(u8(name.out.raw_text()), e.name);
        EXPECT_EQ(visible.out, Value::boolean(e.visible)) << e.name;
        EXPECT_EQ(frozen.out, Value::boolean(e.frozen)) << e.name;
        EXPECT_EQ(locked.out, Value::boolean(e.locked)) << e.name;
        EXPECT_EQ(u8(color.out.raw_text()), e.color);
        EXPECT_EQ(u8(ltype.out.raw_text()), e.ltype);
        EXPECT_EQ(u8(lweight.out.raw_text()), e.lweight);
        EXPECT_EQ(u8(print_out.out.raw_text()), e.print_out);
        EXPECT_EQ(u8(style.out.raw_text()), e.style);
    }
    RefArg a, b, c, d, e, f, g, h, i;
    // The values just outside the range 1 to 3, and a negative one.
    for (int32_t index : {0, 4, -1}) {
        // Clears the last error so that each index has to raise its own.
        body.ClearError();
        EXPECT_FALSE(body.GetLayerInfo(index, a, b, c, d, e, f, g, h, i));
        EXPECT_EQ(error_line(), error_line(1004, u"GetLayerInfo", u"不正なインデックスを指定しました。"));
    }
}

// Without a list there is no range to check against, so the error is 1099 with the script error
// number in its detail, not the 1004 of a bad index.
TEST_F(LayerStates, GetLayerInfoBeforeAnyListIsAnUndefinedError) {
    RefArg a, b, c, d, e, f, g, h, i;
    EXPECT_FALSE(body.GetLayerInfo(1, a, b, c, d, e, f, g, h, i));
    EXPECT_EQ(body.get_ErrNumber(), kErrorBase + 1099);
    EXPECT_EQ(u8(body.get_ErrSource()), "GetLayerInfo");
    // rfind with position 0 looks only at the start, so this tests the prefix and leaves the rest
    // of the message open.
    EXPECT_EQ(u8(body.get_ErrDetail()).rfind("[VbErrNo.9]", 0), 0u) << u8(body.get_ErrDetail());
}

// The state options returning after R mean that the state was found and restored.
TEST_F(LayerStates, LoadImportsAndRestores) {
    say({{u"_-LAYER A D Tavolin", u"削除する画層状態名を入力: "},
         {u"<Enter>", kStateOptions},
         {u"I C:\\Temp\\Tavolin^M", kStateOptions},
         {u"R Tavolin^M", kStateOptions},
         {u"^C^C", kIdle}});
    ASSERT_TRUE(body.acLoadLayerState()) << error_line();
    EXPECT_EQ(typed, expected());
}

// The host asking for a state name again is the sign that R found nothing. The ^C^C is still
// typed, so a failure does not leave the command open.
TEST_F(LayerStates, LoadWithoutTheStateFailsAndLeavesTheCommand) {
    say({{u"_-LAYER A D Tavolin", u"削除する画層状態名を入力: "},
         {u"<Enter>", kStateOptions},
         {u"I C:\\Temp\\Tavolin^M", kStateOptions},
         {u"R Tavolin^M", u"復元する画層状態名を入力 [?]: "},
         {u"^C^C", kIdle}});
    EXPECT_FALSE(body.acLoadLayerState());
    EXPECT_EQ(error_line(), error_line(1004, u"acLoadLayerState", u"復元する画層状態が見つかりませんでした。。"));
    EXPECT_EQ(typed, expected());
}

// The host is already idle, so no cancelling input may follow the Enter key.
TEST_F(LayerStates, TheLayerCommandEndingBeforeTheStateOptionsFails) {
    say({{u"_-LAYER A D Tavolin", u"削除する画層状態名を入力: "}, {u"<Enter>", kIdle}});
    EXPECT_FALSE(body.acSaveLayerState());
    EXPECT_EQ(error_line(),
              error_line(1004, u"acSaveLayerState", u"コマンド実行中にAutoCADがコマンド待ち状態に戻りました。"));
    EXPECT_EQ(typed, expected());
}

}  // namespace
}  // namespace tav::testing
