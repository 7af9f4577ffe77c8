// The instance lock of a data directory, seen from a second process as a second start sees it.
#include "app/single_instance.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "support/temp_dir.h"

namespace orvane {
namespace {

// What a claim in a fresh child process finds: 0 first, 1 already running with this process as
// the holder, 2 anything else. A record lock is per process, so only another one can see it.
int claim_in_child(const std::filesystem::path& data_dir) {
    const pid_t parent = ::getpid();
    const pid_t child = ::fork();
    if (child == 0) {
        const InstanceClaim claim = claim_instance(data_dir);
        if (claim.role == InstanceRole::first) ::_exit(0);
        if (claim.role == InstanceRole::already_running && claim.holder == parent) ::_exit(1);
        ::_exit(2);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(SingleInstance, OneHolderPerDataDirectoryForAsLongAsItLives) {
    testing::TempDir dir;
    const auto data = dir.path() / "a" / "com.velloran.desktop";
    {
        InstanceClaim claim = claim_instance(data);
        ASSERT_EQ(claim.role, InstanceRole::first) << claim.error;
        struct stat info {};
        ASSERT_EQ(::stat(data.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700u);
        EXPECT_EQ(claim_in_child(data), 1);
        // Another data directory is another instance.
        EXPECT_EQ(claim_in_child(dir.path() / "other"), 0);
    }
    // The holder is gone (here: its lock dropped): the next start is the first again.
    EXPECT_EQ(claim_in_child(data), 0);
}

TEST(SingleInstance, AnUnusableDirectoryIsReportedNotClaimed) {
    testing::TempDir dir;
    std::ofstream(dir.path() / "file") << "x";
    const InstanceClaim claim = claim_instance(dir.path() / "file" / "com.velloran.desktop");
    EXPECT_EQ(claim.role, InstanceRole::unavailable);
    EXPECT_TRUE(claim.error.starts_with("create app data dir: ")) << claim.error;
}

TEST(SingleInstance, TheShowRequestReachesTheHolder) {
    sigset_t blocked, previous;
    sigemptyset(&blocked);
    sigaddset(&blocked, kShowMainWindowSignal);
    ASSERT_EQ(::pthread_sigmask(SIG_BLOCK, &blocked, &previous), 0);
    EXPECT_EQ(ask_to_show_main_window(::getpid()), std::nullopt);
    timespec none{0, 0};
    EXPECT_EQ(::sigtimedwait(&blocked, nullptr, &none), kShowMainWindowSignal);
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    EXPECT_TRUE(ask_to_show_main_window(0).has_value());
}

}  // namespace
}  // namespace orvane
