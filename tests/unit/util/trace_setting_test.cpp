// Which setting names the trace file: the environment variable before the settings file.
#include <gtest/gtest.h>

#include "util/trace_setting.h"

namespace tav::files {
namespace {

TEST(TraceSetting, TheEnvironmentVariableWinsAndBlankMeansOff) {
    const struct {
        std::u16string environment, settings, file;
    } cases[] = {
        {u"", u"", u""},
        {u"C:\\t\\env.txt", u"C:\\t\\ini.txt", u"C:\\t\\env.txt"},
        {u"", u"C:\\t\\ini.txt", u"C:\\t\\ini.txt"},
        {u"   ", u" C:\\t\\ini.txt ", u"C:\\t\\ini.txt"},
        {u"C:\\t\\env.txt", u"", u"C:\\t\\env.txt"},
    };
    for (const auto& c : cases) EXPECT_TRUE(trace_file_from(c.environment, c.settings) == c.file);
}

}  // namespace
}  // namespace tav::files
