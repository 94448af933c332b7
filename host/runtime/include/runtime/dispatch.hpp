#pragma once

#include "runtime/calls.hpp"
#include "runtime/permissions.hpp"

#include <string>
#include <vector>

namespace runtime {

// Admits page calls and hands them to the services. Runs on the UI thread.
class CallDispatcher {
  public:
    CallDispatcher(const PermissionAuthority& authority, std::string page_origin,
                   std::string invoke_key, std::vector<Service*> services);

    // Origin, key, access, split, refusal, hand-over; answers through call.reply
    // (never, for a wrong key).
    void dispatch(HostCall call) const;

  private:
    const PermissionAuthority& authority_;
    std::string page_origin_;
    std::string invoke_key_;
    std::vector<Service*> services_;
};

} // namespace runtime
