#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace runtime {

// The per-run invocation key: 16 bytes from the system's entropy source, Z85-encoded (20
// characters). Aborts the process when the entropy source fails: a guessable key is worse.
[[nodiscard]] std::string draw_invocation_key();

// ZeroMQ Base-85. Only whole 4-byte groups have a Z85 form: any other length gives the empty
// text (the key is always 16 bytes).
[[nodiscard]] std::string z85_encode(std::span<const std::uint8_t> bytes);

} // namespace runtime
