#include "runtime/backend/web_process_silence.hpp"

namespace runtime::backend {

std::optional<WebProcessSilence::Question>
WebProcessSilence::input_delivered(Clock::time_point now) {
    if (out_) {
        return std::nullopt;
    }
    out_ = ++last_asked_;
    asked_at_ = now;
    return out_;
}

void WebProcessSilence::answered(Question question) {
    if (out_ == question) {
        out_.reset();
    }
}

std::optional<WebProcessSilence::Clock::time_point> WebProcessSilence::deadline() const {
    if (!out_) {
        return std::nullopt;
    }
    return asked_at_ + limit_;
}

bool WebProcessSilence::limit_reached(Clock::time_point now) const {
    const auto due = deadline();
    return due && now >= *due;
}

void WebProcessSilence::process_ended() {
    // The number is not reused: the ended process's question may still be answered late, as an
    // error, after a new one has gone out.
    out_.reset();
}

} // namespace runtime::backend
