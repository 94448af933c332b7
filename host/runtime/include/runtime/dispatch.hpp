#pragma once

#include "runtime/call.hpp"
#include "runtime/permissions.hpp"
#include "runtime/service.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace runtime {

// Local when `url` has the scheme, host and port of `page_origin` ("apphost://localhost").
[[nodiscard]] CallOrigin call_origin(std::string_view url, std::string_view page_origin);
// Local when `url` has the origin of one of `page_origins`.
[[nodiscard]] CallOrigin call_origin(std::string_view url,
                                     const std::vector<std::string>& page_origins);

// Compares two keys in time that does not depend on where they differ.
[[nodiscard]] bool keys_match(std::string_view expected, std::string_view given);

// Admits page calls and hands them to the services. Runs on the UI thread.
class CallDispatcher {
  public:
    CallDispatcher(const PermissionAuthority& authority, std::string page_origin,
                   std::string invoke_key, std::vector<Service*> services);
    // Pages of any of `page_origins` are local (a development build adds its server's).
    CallDispatcher(const PermissionAuthority& authority, std::vector<std::string> page_origins,
                   std::string invoke_key, std::vector<Service*> services);

    // Origin, key, access, split, refusal, hand-over; answers through call.reply
    // (never, for a wrong key).
    void dispatch(HostCall call) const;

  private:
    const PermissionAuthority& authority_;
    std::vector<std::string> page_origins_;
    std::string invoke_key_;
    std::vector<Service*> services_;
};

} // namespace runtime
