#include "runtime/backend/web_process_silence.hpp"

#include <algorithm>

namespace runtime::backend {

std::optional<WebProcessSilence::Question>
WebProcessSilence::input_delivered(Clock::time_point now) {
    if (out_) {
        return std::nullopt;
    }
    out_ = ++last_asked_;
    counted_ = {};
    counted_at_ = now;
    late_ = false;
    return out_;
}

void WebProcessSilence::answered(Question question) {
    if (out_ == question) {
        out_.reset();
        dialog_open_ = false;
    }
}

std::optional<WebProcessSilence::Clock::time_point> WebProcessSilence::next_beat() const {
    if (!out_ || dialog_open_) {
        return std::nullopt;
    }
    // After a stall a whole beat on time, whatever is left; otherwise the last beat falls on the
    // limit itself.
    if (late_) {
        return counted_at_ + beat_;
    }
    const Clock::duration left = limit_ - counted_;
    if (left <= Clock::duration::zero()) {
        return std::nullopt;
    }
    return counted_at_ + std::min(beat_, left);
}

void WebProcessSilence::count_until(Clock::time_point now) {
    const Clock::duration gap = std::max(now - counted_at_, Clock::duration::zero());
    late_ = gap > 2 * beat_;
    counted_ += std::min(gap, 2 * beat_);
    counted_at_ = now;
}

void WebProcessSilence::beat(Clock::time_point now) {
    if (out_ && !dialog_open_) {
        count_until(now);
    }
}

bool WebProcessSilence::limit_reached() const {
    return out_ && !dialog_open_ && !late_ && counted_ >= limit_;
}

void WebProcessSilence::dialog_opened(Clock::time_point now) {
    if (out_ && !dialog_open_) {
        count_until(now);
    }
    dialog_open_ = true;
}

void WebProcessSilence::dialog_closed(Clock::time_point now) {
    if (!dialog_open_) {
        return;
    }
    dialog_open_ = false;
    counted_at_ = now;
    late_ = false;
}

void WebProcessSilence::process_ended() {
    // The number is not reused: the ended process's question may still be answered late, as an
    // error, after a new one has gone out.
    out_.reset();
    dialog_open_ = false;
}

} // namespace runtime::backend
