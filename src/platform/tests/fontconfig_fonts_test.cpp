// The installed font families of this machine as the settings' font choice receives them.
#include "platform/gtk/fontconfig_fonts.h"

#include <fontconfig/fontconfig.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>

namespace orvane {
namespace {

using ::testing::Contains;
using ::testing::IsEmpty;
using ::testing::Not;

// fontconfig keeps the configuration it loaded on first use for the rest of the process; the
// leak checker would count it as ours, so the test program releases it at its end.
class ReleaseFontconfig : public ::testing::Environment {
  public:
    void TearDown() override { FcFini(); }
};
[[maybe_unused]] auto* const release_fontconfig =
    ::testing::AddGlobalTestEnvironment(new ReleaseFontconfig);

TEST(FontconfigFamilies, ListsEachInstalledFamilyOnceByItsOwnName) {
    auto families = fontconfig_font_families();
    ASSERT_TRUE(families) << families.error();
    ASSERT_THAT(*families, Not(IsEmpty()));
    EXPECT_THAT(*families, Not(Contains("")));
    EXPECT_EQ(std::set<std::string>(families->begin(), families->end()).size(), families->size())
        << "a family is listed twice";
    // The CJK font the project installs, by its family name (not one of its styles).
    EXPECT_THAT(*families, Contains("Noto Sans CJK SC"));
    EXPECT_THAT(*families, Not(Contains("Noto Sans CJK SC Regular")));
}

}  // namespace
}  // namespace orvane
