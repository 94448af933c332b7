#include "glib/sandbox.hpp"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace runtime::glib {
namespace {

using namespace std::chrono_literals;

// A folder with a listening socket and a plain file in it, removed afterwards.
class SocketFolder : public ::testing::Test {
  protected:
    void SetUp() override {
        GError* error = nullptr;
        gchar* made = g_dir_make_tmp("sandbox-test-XXXXXX", &error);
        ASSERT_NE(made, nullptr) << error->message;
        folder_ = made;
        g_free(made);
        socket_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_GE(socket_, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string path = bus();
        ASSERT_LT(path.size(), sizeof address.sun_path);
        std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
        ASSERT_EQ(::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ASSERT_EQ(::listen(socket_, 1), 0);
        std::ofstream(file()) << "not a socket";
        const char* given = std::getenv("AT_SPI_BUS_ADDRESS");
        saved_ = given != nullptr ? std::optional<std::string>(given) : std::nullopt;
    }
    void TearDown() override {
        if (socket_ >= 0) {
            ::close(socket_);
        }
        g_unlink(bus().c_str());
        g_unlink(file().c_str());
        g_rmdir(folder_.c_str());
        if (saved_) {
            ::setenv("AT_SPI_BUS_ADDRESS", saved_->c_str(), 1);
        } else {
            ::unsetenv("AT_SPI_BUS_ADDRESS");
        }
    }

    [[nodiscard]] std::string bus() const { return folder_ + "/bus"; }
    [[nodiscard]] std::string file() const { return folder_ + "/file"; }

  private:
    std::string folder_;
    int socket_ = -1;
    std::optional<std::string> saved_;
};

std::optional<std::string> address_after(std::optional<std::string> given) {
    if (given) {
        ::setenv("AT_SPI_BUS_ADDRESS", given->c_str(), 1);
    } else {
        ::unsetenv("AT_SPI_BUS_ADDRESS");
    }
    settle_accessibility_bus_address();
    const char* left = std::getenv("AT_SPI_BUS_ADDRESS");
    return left != nullptr ? std::optional<std::string>(left) : std::nullopt;
}

// The decisions are the core's; here, that the backend finds the sockets that exist and carries
// out what it is told.
TEST_F(SocketFolder, CarriesOutTheDecisionOnTheAccessibilityBusAddress) {
    const std::string plain = "unix:path=" + bus();
    std::string escaped = plain;
    for (auto at = escaped.find('/'); at != std::string::npos; at = escaped.find('/', at)) {
        escaped.replace(at, 1, "%2f");
    }
    EXPECT_EQ(address_after(std::nullopt), std::nullopt);
    EXPECT_EQ(address_after(plain), plain);
    EXPECT_EQ(address_after(escaped), plain);
    EXPECT_EQ(address_after("unix:path=" + file() + ";" + plain), plain);
    // A file that is no socket is no bus.
    EXPECT_EQ(address_after("unix:path=" + file()), std::nullopt);
    EXPECT_EQ(address_after(";"), std::nullopt);
}

// The time limit counts from when the start begins to wait, not from when the try started: a
// toolkit slow to start must not cost the sandbox. Here the try takes 3 s and the wait begins
// 2.2 s after it started, with a limit of 2 s; counted from the try's start, the try would be
// killed as one that hangs the moment the wait began.
TEST(SandboxCheck, CountsTheTimeLimitFromTheWaitNotFromTheStartOfTheTry) {
    const char* const slow[] = {"/bin/sh", "-c", "sleep 3", nullptr};
    SandboxCheck check = SandboxCheck::start_command(slow);
    std::this_thread::sleep_for(2200ms);
    EXPECT_TRUE(check.usable(2s));

    // One still running at the limit is taken to hang.
    const char* const hanging[] = {"/bin/sh", "-c", "exec sleep 600", nullptr};
    EXPECT_FALSE(SandboxCheck::start_command(hanging).usable(200ms));
}

} // namespace
} // namespace runtime::glib
