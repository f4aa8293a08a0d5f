// Keystrokes sent to the window in front, checked by what that window received.
#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "automation/body.h"
#include "host/fake_host.h"
#include "host/host_test_util.h"

namespace tav {
namespace {

using testing::PlainWindow;

class SendKeysTest : public ::testing::Test {
protected:
    // Keystrokes go to whatever window is in front, so a failed activation ends the test here,
    // before its body can type into another window. The clear drops anything the window recorded
    // while it was being activated.
    void SetUp() override {
        ASSERT_TRUE(testing::bring_to_front(target.hwnd));
        target.clear();
    }

    PlainWindow target{L"key target"};
    Body body;
};

struct KeysCase {
    const char16_t* keys;
    const char16_t* chars;  // what the window read as characters, right after the call
};

TEST_F(SendKeysTest, NotationArrivesAsTypedBeforeTheCallReturns) {
    // A plus sign shifts the next key or the whole parenthesised group, so "+a+(bc)d" reads as
    // "ABCd" with d left alone. Braces repeat a key, as in "{a 3}", or make a special character
    // literal.
    const KeysCase cases[] = {
        {u"line", u"line"},
        {u"ab~", u"ab\r"},
        {u"+a+(bc)d", u"ABCd"},
        {u"{ENTER}{TAB}", u"\r\t"},
        {u"x{BS}", u"x\b"},
        {u"{a 3}{+}{~}{{}", u"aaa+~{"},
        {u"^a", u"\x01"},
        {u"図面1", u"図面1"},
        {u"{ESC}", u"\x1b"},
        {u"", u""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::u16string(c.keys).size());
        target.clear();
        // The error is set first so that the empty snapshot below proves that a successful call
        // resets it.
        body.SetError(1003);
        EXPECT_TRUE(body.vbSendKeys(c.keys));
        EXPECT_EQ(target.chars(), c.chars);
        EXPECT_EQ(testing::error_of(body), (testing::ErrorSnapshot{0, u"", u"", u""}));
    }
    // Nothing stays held afterwards.
    for (int vk : {VK_SHIFT, VK_CONTROL, VK_MENU}) EXPECT_EQ(GetAsyncKeyState(vk) & 0x8000, 0) << vk;
}

TEST_F(SendKeysTest, NamedKeysArriveAsKeyPresses) {
    EXPECT_TRUE(body.vbSendKeys(u"{LEFT 2}{F5}{DEL}"));
    // The repeat count gives two separate presses of VK_LEFT. These keys produce no characters, so
    // the character record stays empty.
    EXPECT_EQ(target.key_downs(), (std::vector<WPARAM>{VK_LEFT, VK_LEFT, VK_F5, VK_DELETE}));
    EXPECT_EQ(target.chars(), u"");
}

TEST_F(SendKeysTest, MalformedNotationFailsWith1004AndSendsNothing) {
    // Several cases start with valid keys, so sending while still parsing would leak them:
    // "ab{ENTER" would leave "ab".
    const char16_t* cases[] = {u"ab{ENTER", u"a}b", u"{NOSUCHKEY}", u"(ab", u"ab)", u"ab+", u"{a x}", u"++a"};
    for (const char16_t* keys : cases) {
        SCOPED_TRACE(std::u16string(keys).size());
        body.ClearError();
        EXPECT_FALSE(body.vbSendKeys(keys));
        EXPECT_EQ(testing::error_of(body),
                  (testing::ErrorSnapshot{-2147220500, u"vbSendKeys", u"コマンド実行エラーが発生しました。",
                                          u"[VbErrNo.5]プロシージャの呼び出し、または引数が不正です。"}));
    }
    // A well-formed string behind them shows that none of them left anything on the way.
    ASSERT_TRUE(body.vbSendKeys(u"z"));
    EXPECT_EQ(target.chars(), u"z");
    EXPECT_EQ(target.key_downs(), std::vector<WPARAM>{'Z'});
}

}  // namespace
}  // namespace tav
