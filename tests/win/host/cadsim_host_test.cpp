// Discovery, properties, foreground choice and reconnection against cadsim in its own process.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "automation/body.h"
#include "host/fake_host.h"
#include "host/host_test_util.h"
#include "support/cadsim_client.h"
#include "support/virtual_platform.h"

namespace tav {
namespace {

using testing::PlainWindow;

// Runs a Body against live cadsim processes and checks which windows, version and process it
// reports. The version suite repeats its tests for each row of the table: one test connects once,
// the other stops and restarts the process under a connected Body. The foreground suite runs up to
// two simulators and moves the front window between calls. In each test cadsim must be up before
// Connect, because the expected handles and process IDs are read from the client object
// afterwards.
struct VersionCase {
    const char* version_class;
    const char16_t* acad_version;
    const char16_t* text_title;
    bool unicode;
};

// The last two rows share one title and differ only in the Unicode flag, so the title alone can't
// tell 2004 from 2007. The 2000 row is the one with half-width katakana.
const VersionCase kVersions[] = {
    {"2000", u"2000", u"AutoCAD ﾃｷｽﾄ - cadsim", false},
    {"2004", u"2004", u"AutoCAD テキスト - cadsim", false},
    {"2007", u"2007", u"AutoCAD テキスト - cadsim", true},
};

// Null means the start failed, so callers assert the pointer before they read windows() or
// process_id().
std::unique_ptr<cadsim_client::Cadsim> start_cadsim(const char* version_class) {
    auto cad = std::make_unique<cadsim_client::Cadsim>();
    cadsim_client::Options o;
    o.version_class = version_class;
    if (!cad->start(o)) return nullptr;
    return cad;
}

std::u16string window_title(HWND w) {
    // Zero-filled, so a failed read gives an empty string. A title longer than 511 characters
    // would be cut.
    wchar_t buffer[512] = {};
    GetWindowTextW(w, buffer, 512);
    return testing::u16(buffer);
}

class CadsimHostTest : public ::testing::TestWithParam<VersionCase> {
protected:
    // Declared before body, so the virtual clock and input exist when Body is constructed and
    // outlive it.
    testing::HostPlatform platform;
    Body body;
};

TEST_P(CadsimHostTest, ConnectFindsTheFourWindowsAndTheVersionClass) {
    const VersionCase& v = GetParam();
    auto cad = start_cadsim(v.version_class);
    ASSERT_TRUE(cad);
    const cadsim_client::Windows& w = cad->windows();
    ASSERT_TRUE(body.Connect(false));
    // The main title is read from the live window, while the text title must match the table. The
    // helper also expects the two child windows to have empty classes.
    testing::expect_windows(body, {w.main, w.text, w.command, w.history, u"CadsimMain", window_title(w.main),
                                   u"CadsimText", v.text_title});
    EXPECT_EQ(body.get_MainWindowProcessID(), static_cast<int32_t>(cad->process_id()));
    EXPECT_EQ(body.get_TextWindowProcessID(), static_cast<int32_t>(cad->process_id()));
    EXPECT_EQ(body.get_AcadVersion(), v.acad_version);
    EXPECT_EQ(body.state().windows.TextWindowIsUnicode, v.unicode);
    // window_title gives an empty string on failure, so the title comparison above could pass with
    // both sides empty. This check rules that out.
    EXPECT_FALSE(body.get_MainWindowTitle().empty());
}

TEST_P(CadsimHostTest, ReconnectsAfterARestartAndReportsTheClosedApplication) {
    const VersionCase& v = GetParam();
    auto cad = start_cadsim(v.version_class);
    ASSERT_TRUE(cad);
    ASSERT_TRUE(body.Connect(false));
    const int32_t first_process = body.get_MainWindowProcessID();

    cad->stop();
    // The same client object starts again, so its handles and process ID now describe the new
    // process while body still holds the old ones.
    ASSERT_TRUE(cad->start([&] {
        cadsim_client::Options o;
        o.version_class = v.version_class;
        return o;
    }()));
    EXPECT_FALSE(body.HostWindowsAlive());
    // No Connect call comes first: the operation itself has to notice the dead handles and find
    // the new process.
    EXPECT_TRUE(body.acSetWindowState(1));
    EXPECT_EQ(body.get_MainWindowProcessID(), static_cast<int32_t>(cad->process_id()));
    EXPECT_NE(body.get_MainWindowProcessID(), first_process);
    EXPECT_EQ(body.get_MainWindowHandle(), testing::as_long(cad->windows().main));
    EXPECT_EQ(body.get_AcadVersion(), v.acad_version);

    cad->stop();
    EXPECT_FALSE(body.acSetWindowState(1));
    // The trail names the outer operation first, then the step that failed inside it.
    EXPECT_EQ(testing::error_of(body), (testing::ErrorSnapshot{testing::kNoHostNumber, u"acSetWindowState->Connect",
                                                                testing::kNoHostText, u""}));
    testing::expect_no_windows(body);
}

INSTANTIATE_TEST_SUITE_P(VersionClasses, CadsimHostTest, ::testing::ValuesIn(kVersions),
                         [](const ::testing::TestParamInfo<VersionCase>& info) {
                             // A row such as "2004" becomes the test name suffix "v2004" instead
                             // of a bare index.
                             return std::string("v") + info.param.version_class;
                         });

class CadsimForegroundTest : public ::testing::Test {
protected:
    testing::HostPlatform platform;
    Body body;
};

TEST_F(CadsimForegroundTest, TheApplicationInFrontWins) {
    auto older = start_cadsim("2004");
    auto newer = start_cadsim("2007");
    ASSERT_TRUE(older && newer);
    // Going back to the older one shows that neither start order nor the previous connection
    // decides the choice.
    for (cadsim_client::Cadsim* front : {older.get(), newer.get(), older.get()}) {
        ASSERT_TRUE(testing::bring_to_front(front->windows().main));
        ASSERT_TRUE(body.Connect(false));
        EXPECT_EQ(body.get_MainWindowProcessID(), static_cast<int32_t>(front->process_id()));
        EXPECT_EQ(body.get_TextWindowHandle(), testing::as_long(front->windows().text));
    }
    // The text window in front counts as the application in front too.
    ASSERT_TRUE(testing::bring_to_front(newer->windows().text));
    ASSERT_TRUE(body.Connect(false));
    EXPECT_EQ(body.get_MainWindowProcessID(), static_cast<int32_t>(newer->process_id()));
    EXPECT_EQ(body.get_AcadVersion(), u"2007");
}

TEST_F(CadsimForegroundTest, ConnectWithoutActivationLeavesTheForegroundAlone) {
    auto cad = start_cadsim("2004");
    ASSERT_TRUE(cad);
    PlainWindow other;
    ASSERT_TRUE(testing::bring_to_front(other.hwnd));
    ASSERT_TRUE(body.Connect(false));
    EXPECT_EQ(GetForegroundWindow(), other.hwnd) << testing::describe(GetForegroundWindow()) << " / cadsim process "
                                                 << cad->process_id();

    // The foreground lock timeout is a setting of the whole session, so an activation that changes
    // it must put it back.
    const DWORD lock_before = testing::lock_timeout();
    ASSERT_TRUE(body.Connect(true));
    EXPECT_EQ(GetForegroundWindow(), cad->windows().main);
    EXPECT_EQ(testing::lock_timeout(), lock_before);

    ASSERT_TRUE(testing::bring_to_front(other.hwnd));
    // Activation also works on the existing connection, without another Connect.
    EXPECT_TRUE(body.acActivate());
    EXPECT_EQ(GetForegroundWindow(), cad->windows().main);
}

}  // namespace
}  // namespace tav
