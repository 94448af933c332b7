// The folders and language the core gives a backend's web engine.
#include "runtime/backend/engine_settings.hpp"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace runtime {
namespace {

namespace fs = std::filesystem;

// Each test works in a fresh folder of its own, so the modes and owners it changes touch nothing
// else on the machine.
class EngineFoldersTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "engine-folders-XXXXXX").string();
        // mkdtemp writes the final name over the six X in place, so root_ can be taken from the
        // pattern only after this call.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
    }
    void TearDown() override {
        // Removing entries needs write permission on the folder that holds them, so the owner's
        // rights are put back on the root first. A folder below it that a test made read-only
        // still goes, because it is empty.
        fs::permissions(root_, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(root_);
    }

    fs::path root_;
};

TEST_F(EngineFoldersTest, MakesMissingFoldersWithTheirParentsPrivateToTheUser) {
    // The data folder lacks a parent as well, and the cache folder ends in a slash, which must not
    // show up doubled in the result.
    const auto folders = make_engine_folders(
        {(root_ / "data/deep").string(), (root_ / "cache").string() + "/"}, "com.example.notes");
    ASSERT_TRUE(folders) << folders.error().message;
    EXPECT_EQ(folders->data, (root_ / "data/deep/com.example.notes").string());
    EXPECT_EQ(folders->cache, (root_ / "cache/com.example.notes").string());
    for (const auto& folder :
         {root_ / "data", root_ / "data/deep", fs::path(folders->data), fs::path(folders->cache)}) {
        struct stat status {};
        ASSERT_EQ(::stat(folder.c_str(), &status), 0) << folder;
        EXPECT_TRUE(S_ISDIR(status.st_mode)) << folder;
        // The mask drops the file type bits, so only the permissions are compared. Parents made on
        // the way must be 0700 too, not just the last folder.
        EXPECT_EQ(status.st_mode & 0777, 0700u) << folder;
    }
}

TEST_F(EngineFoldersTest, KeepsFoldersThatExistAndWhatTheyHold) {
    fs::create_directories(root_ / "data/app");
    // 0740 differs from the 0700 a new folder gets, so a mode that was reset would show.
    fs::permissions(root_ / "data/app", fs::perms::owner_all | fs::perms::group_read);
    // The unnamed stream closes at the end of this statement, so the text is on disk before the
    // folders are made.
    std::ofstream(root_ / "data/app/saved") << "kept";
    const auto folders =
        make_engine_folders({(root_ / "data").string(), (root_ / "c").string()}, "app");
    ASSERT_TRUE(folders) << folders.error().message;
    std::ifstream saved(root_ / "data/app/saved");
    std::string text;
    saved >> text;
    EXPECT_EQ(text, "kept");
    // A folder the user made stays as the user made it.
    EXPECT_EQ(fs::status(root_ / "data/app").permissions(),
              fs::perms::owner_all | fs::perms::group_read);
}

TEST_F(EngineFoldersTest, NamesTheFolderItCannotUse) {
    std::ofstream(root_ / "file") << "not a folder";
    struct Case {
        const char* name;
        EngineFolders user_folders;
        std::string named;
    };
    // The one regular file blocks both cases: first as the application's own folder, then as a
    // parent of the cache folder. In the second case the message must name the whole folder asked
    // for, root/file/cache/file, and not the parent in the way.
    const std::vector<Case> cases = {
        {"the application's folder is a file",
         {root_.string(), (root_ / "cache").string()},
         "data folder " + (root_ / "file").string()},
        {"a parent is a file",
         {(root_ / "data").string(), (root_ / "file/cache").string()},
         "cache folder " + (root_ / "file/cache/file").string()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto folders = make_engine_folders(c.user_folders, "file");
        ASSERT_FALSE(folders);
        EXPECT_EQ(folders.error().code, ErrorCode::SystemError);
        // Only the text up to the colon is compared; the system's reason after it is left open.
        EXPECT_NE(folders.error().message.find("cannot create the " + c.named + ": "),
                  std::string::npos)
            << folders.error().message;
    }
}

// The owner alone decides here: the test runs as root, who could write into the folder, and it is
// refused all the same.
TEST_F(EngineFoldersTest, RefusesAFolderOfAnotherUser) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only root can give a folder to another user";
    }
    const fs::path folder = root_ / "data/app";
    fs::create_directories(folder);
    // nobody's, as a folder left by another account would be
    ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
    const auto folders =
        make_engine_folders({(root_ / "data").string(), (root_ / "c").string()}, "app");
    ASSERT_FALSE(folders);
    EXPECT_EQ(folders.error().message,
              "cannot use the data folder " + folder.string() + ": it belongs to another user");
}

TEST_F(EngineFoldersTest, RefusesAnOwnFolderThatCannotBeWritten) {
    if (::geteuid() == 0) {
        // e2e/user/release.test.ts runs it as the ordinary account, through the program.
        GTEST_SKIP() << "root may write into any folder";
    }
    const fs::path folder = root_ / "data/app";
    fs::create_directories(folder);
    // Mode 0500 lets the owner list and enter the folder but create nothing in it.
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    const auto folders =
        make_engine_folders({(root_ / "data").string(), (root_ / "c").string()}, "app");
    ASSERT_FALSE(folders);
    EXPECT_EQ(folders.error().message,
              "cannot use the data folder " + folder.string() + ": Permission denied");
}

// The codeset after the dot and the modifier after the @ are cut and the underscore becomes a
// hyphen, so it_IT.UTF-8@euro gives it-IT. C and POSIX name no language and give an empty text,
// with or without a codeset.
TEST(LanguageOfLocale, FollowsTheLocaleOfMessages) {
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"de_CH.UTF-8", "de-CH"},
        {"fr_FR", "fr-FR"},
        {"rm", "rm"},
        {"sr_RS@latin", "sr-RS"},
        {"it_IT.UTF-8@euro", "it-IT"},
        {"C", ""},
        {"C.UTF-8", ""},
        {"POSIX", ""},
        {"", ""},
    };
    for (const auto& [locale, language] : cases) {
        EXPECT_EQ(language_of_locale(locale), language) << locale;
    }
}

} // namespace
} // namespace runtime
