#pragma once

// The notes application as a program builds it (AppBuilder, here the recording backend's), for
// the tests of what a backend hands the core from its web view.
#include "fake_backend.hpp"
#include "notes_app.hpp"
#include "runtime/builder.hpp"

#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

namespace runtime {

class NotesAppTest : public ::testing::Test {
  protected:
    void SetUp() override {
        AppBuilder builder;
        auto notes = std::make_unique<NotesService>();
        handled_ = notes->handled();
        builder.add_service(std::move(notes));
        builder.program(notes_program());
        ASSERT_TRUE(std::move(builder).run(notes_context()));
        app_ = fake_backend::take_application();
        ASSERT_NE(app_, nullptr);
    }

    // The page's message asking for `command`, under the run's key unless `key` is given.
    std::string message(std::string command, nlohmann::json payload, std::string key = "") {
        return nlohmann::json{{"cmd", std::move(command)},
                              {"callback", 7},
                              {"error", 8},
                              {"payload", std::move(payload)},
                              {"__invokeKey", key.empty() ? app_->invoke_key : key}}
            .dump();
    }

    // Declared first, so it outlives the application's workers, which may still answer into it.
    PageScripts scripts_;
    std::unique_ptr<Application> app_;
    std::shared_ptr<std::atomic<int>> handled_;
};

} // namespace runtime
