/*
 * Checks make_own_folder against a real file system: the folder and its missing parents get mode
 * 0700, a second call accepts the folder, and each refusal carries a message naming the kind of
 * folder, its path and the reason. Every test works below a fresh temporary folder that the
 * fixture makes and removes. The two refusals of an existing folder depend on the user running the
 * tests, so one of them is skipped in any run.
 */
#include "gtk/own_folder.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace runtime::gtk {
namespace {

namespace fs = std::filesystem;

class OwnFolder : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "own-folder-XXXXXX").string();
        // mkdtemp replaces the X's in place, so pattern holds the real folder name only after this
        // call.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        base_ = pattern;
    }
    void TearDown() override {
        // A folder made read-only by a test must be writable again to be removed.
        std::error_code ignored;
        for (const auto& entry : fs::recursive_directory_iterator(base_, ignored)) {
            ::chmod(entry.path().c_str(), 0700);
        }
        fs::remove_all(base_, ignored);
    }
    fs::path base_;
};

unsigned mode_of(const fs::path& path) {
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
    // Keeps the permission, set-id and sticky bits and drops the file type: a private folder's
    // 040700 becomes 0700.
    return status.st_mode & 07777U;
}

TEST_F(OwnFolder, MakesTheFolderAndItsParentsPrivateToTheUser) {
    const fs::path folder = base_ / "home/.local/share/com.example.ovami";
    ASSERT_TRUE(make_own_folder("data", folder.string()));
    for (const fs::path& made : {base_ / "home", base_ / "home/.local", folder}) {
        EXPECT_EQ(mode_of(made), 0700U) << made;
    }
    // Made once, the folder is used as it is on every later start.
    EXPECT_TRUE(make_own_folder("data", folder.string()));
}

TEST_F(OwnFolder, NamesTheFolderWhereOneCannotBeMade) {
    // A plain file stands where a parent folder is needed, which the system reports as "Not a
    // directory".
    std::ofstream(base_ / "a-file") << "not a folder";
    const std::string folder = (base_ / "a-file/com.example.ovami").string();
    const auto made = make_own_folder("cache", folder);
    ASSERT_FALSE(made);
    EXPECT_EQ(made.error().message,
              "cannot create the cache folder " + folder + ": Not a directory");
}

TEST_F(OwnFolder, RefusesAFolderOfAnotherUser) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only root can give a folder to another user";
    }
    const fs::path folder = base_ / "com.example.ovami";
    // Root could write here whatever the owner, so the refusal has to come from the ownership, not
    // from failed access.
    fs::create_directory(folder);
    // nobody's, as a folder left by another account would be
    ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
    const auto made = make_own_folder("data", folder.string());
    ASSERT_FALSE(made);
    EXPECT_EQ(made.error().message,
              "cannot use the data folder " + folder.string() + ": it belongs to another user");
}

TEST_F(OwnFolder, RefusesAnOwnFolderThatCannotBeWritten) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root may write into any folder";
    }
    const fs::path folder = base_ / "com.example.ovami";
    fs::create_directory(folder);
    // The user still owns the folder and may list and enter it; only writing is denied, which
    // keeps this case apart from the one about ownership.
    ASSERT_EQ(::chmod(folder.c_str(), 0500), 0);
    const auto made = make_own_folder("data", folder.string());
    ASSERT_FALSE(made);
    EXPECT_EQ(made.error().message,
              "cannot use the data folder " + folder.string() + ": Permission denied");
}

} // namespace
} // namespace runtime::gtk
