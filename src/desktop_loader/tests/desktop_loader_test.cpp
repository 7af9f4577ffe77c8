// The loader on real shared objects read into memory, on bytes that are no object, and on an
// object without the desktop entry.
#include "desktop_loader/desktop_loader.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace orvane {
namespace {

// Feeds load_desktop_image four kinds of bytes and checks either the entry it hands back or the
// start of its error text. Two images are shared objects built for the tests and read whole from
// disk; the other two are made in place. The error prefix names the step that refused: image,
// dlopen or dlsym.
std::vector<unsigned char> file_bytes(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(DesktopLoader, RunsTheEntryOfAnObjectHeldInMemory) {
    const auto image = file_bytes(ORVANE_TEST_OBJECT);
    // file_bytes gives an empty vector when the file cannot be opened; stopping here keeps a
    // missing test object from looking like a loader refusal.
    ASSERT_FALSE(image.empty());
    auto entry = load_desktop_image(image);
    ASSERT_TRUE(entry) << entry.error();
    EXPECT_EQ((*entry)(0), 42);
}

TEST(DesktopLoader, BytesThatAreNoObjectAreRefusedByTheLoader) {
    const std::vector<unsigned char> image(4096, 0x5a);
    auto entry = load_desktop_image(image);
    ASSERT_FALSE(entry);
    EXPECT_EQ(entry.error().rfind("dlopen: ", 0), 0u) << entry.error();
}

TEST(DesktopLoader, AnEmptyImageIsRefusedBeforeLoading) {
    auto entry = load_desktop_image({});
    ASSERT_FALSE(entry);
    EXPECT_EQ(entry.error(), "image: the desktop object is empty");
}

TEST(DesktopLoader, AnObjectWithoutTheEntryIsRefused) {
    const auto image = file_bytes(ORVANE_TEST_OBJECT_WITHOUT_ENTRY);
    ASSERT_FALSE(image.empty());
    auto entry = load_desktop_image(image);
    ASSERT_FALSE(entry);
    EXPECT_EQ(entry.error().rfind("dlsym orvane_desktop_main: ", 0), 0u) << entry.error();
}

}  // namespace
}  // namespace orvane
