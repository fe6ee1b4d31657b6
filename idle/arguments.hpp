// What ombrix-idle's command line asks for:
//
//   ombrix-idle SECONDS                 watch, and start Ombrix Set after SECONDS idle
//   ombrix-idle --autostart SECONDS     have the desktop run `ombrix-idle SECONDS` at login
//   ombrix-idle --no-autostart          no longer
//   ombrix-idle --help
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace idle {

// The longest idle time asked for: the idle protocols take their timeouts in
// milliseconds, as 32-bit numbers.
constexpr unsigned long maxSeconds = 4294967;

struct Request {
    enum What { Watch, Autostart, NoAutostart, Help };
    What what = Watch;
    unsigned long seconds = 0;
};

inline const char* const usage =
    "usage: ombrix-idle SECONDS\n"
    "       ombrix-idle --autostart SECONDS\n"
    "       ombrix-idle --no-autostart\n"
    "Starts Ombrix Set when the desktop has been idle for SECONDS (1 to 4294967),\n"
    "once per idle period. --autostart has the desktop run `ombrix-idle SECONDS` at\n"
    "each login, --no-autostart no longer.\n";

// A whole number of seconds, in decimal digits alone, from 1 to maxSeconds.
inline std::optional<unsigned long> parseSeconds(const std::string& text)
{
    if (text.empty() || text.size() > 7 || text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    const unsigned long seconds = std::stoul(text);
    if (seconds < 1 || seconds > maxSeconds)
        return std::nullopt;
    return seconds;
}

// The request of the arguments after the program's name; none if they make
// no sense.
inline std::optional<Request> parseArguments(const std::vector<std::string>& args)
{
    if (args.size() == 1 && args[0] == "--help")
        return Request{Request::Help};
    if (args.size() == 1 && args[0] == "--no-autostart")
        return Request{Request::NoAutostart};
    const bool autostart = !args.empty() && args[0] == "--autostart";
    if (args.size() != (autostart ? 2u : 1u))
        return std::nullopt;
    const std::optional<unsigned long> seconds = parseSeconds(args.back());
    if (!seconds)
        return std::nullopt;
    return Request{autostart ? Request::Autostart : Request::Watch, *seconds};
}

} // namespace idle
