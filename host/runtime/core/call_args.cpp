/*
 * Reads string arguments out of a page call's JSON payload and words each refusal so that it names
 * the key and the command. Both public readers start with find_arg, which yields an error, a null
 * pointer for an absent key, or a pointer to the value. They differ on null: the required reader
 * refuses a missing key and a JSON null with different messages, while the optional one returns an
 * empty optional for both.
 */
#include "runtime/call_args.hpp"

namespace runtime {

namespace {

std::string invalid_args(std::string_view key, std::string_view command) {
    // Ends in a colon and a space because each caller appends its reason: "invalid args `title`
    // for command `open`: ".
    return "invalid args `" + std::string(key) + "` for command `" + std::string(command) + "`: ";
}

// What the JSON reader says of a value it cannot read as a string.
std::string unexpected_type(const nlohmann::json& value) {
    std::string found;
    // Both callers test is_string first, so a string never reaches this switch. The number 5 gives
    // "invalid type: integer `5`, expected a string".
    switch (value.type()) {
    case nlohmann::json::value_t::null:
        found = "null";
        break;
    case nlohmann::json::value_t::boolean:
        found = std::string("boolean `") + (value.get<bool>() ? "true" : "false") + "`";
        break;
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
        found = "integer `" + value.dump() + "`";
        break;
    case nlohmann::json::value_t::number_float:
        found = "floating point `" + value.dump() + "`";
        break;
    case nlohmann::json::value_t::array:
    case nlohmann::json::value_t::binary:
        found = "sequence";
        break;
    case nlohmann::json::value_t::object:
        found = "map";
        break;
    default:
        found = "unknown value";
        break;
    }
    return "invalid type: " + found + ", expected a string";
}

// The argument's value as sent: nothing when absent, an error for a byte payload.
Result<const nlohmann::json*> find_arg(const HostCall& call, std::string_view key,
                                       std::string_view command) {
    const auto* args = std::get_if<nlohmann::json>(&call.args);
    if (args == nullptr) {
        return Error{invalid_args(key, command) + "command " + std::string(command) +
                         " expected a value for key " + std::string(key) +
                         " but the IPC call used a bytes payload",
                     ErrorCode::InvalidArgument};
    }
    // An array, a number or null has no keys, so with such a payload the key counts as absent.
    if (!args->is_object()) {
        return static_cast<const nlohmann::json*>(nullptr);
    }
    const auto found = args->find(key);
    // The pointer leads into call.args, so it holds only while the call lives and its arguments
    // stay unchanged.
    return found == args->end() ? nullptr : &*found;
}

} // namespace

Result<std::string> required_string_arg(const HostCall& call, std::string_view key,
                                        std::string_view command) {
    auto found = find_arg(call, key, command);
    if (!found) {
        return found.error();
    }
    const nlohmann::json* value = *found;
    if (value == nullptr) {
        return Error{invalid_args(key, command) + "command " + std::string(command) +
                         " missing required key " + std::string(key),
                     ErrorCode::InvalidArgument};
    }
    // A JSON null is a present value, so it passes the check above and is refused here.
    if (!value->is_string()) {
        return Error{invalid_args(key, command) + unexpected_type(*value),
                     ErrorCode::InvalidArgument};
    }
    return value->get<std::string>();
}

Result<std::optional<std::string>> optional_string_arg(const HostCall& call, std::string_view key,
                                                       std::string_view command) {
    auto found = find_arg(call, key, command);
    if (!found) {
        return found.error();
    }
    const nlohmann::json* value = *found;
    if (value == nullptr || value->is_null()) {
        return std::optional<std::string>{};
    }
    if (!value->is_string()) {
        return Error{invalid_args(key, command) + unexpected_type(*value),
                     ErrorCode::InvalidArgument};
    }
    return std::optional<std::string>{value->get<std::string>()};
}

} // namespace runtime
