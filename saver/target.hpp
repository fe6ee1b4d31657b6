// Which window the display mode draws in, decided from its arguments and its
// environment the way XScreenSaver hands them over.
//
// XScreenSaver names the window in XSCREENSAVER_WINDOW and passes --root; its
// settings dialog's preview passes --window-id ID. An id named on the command
// line comes first, then the environment's; with neither, the display mode
// opens an ordinary window of its own. Every option has a one-dash and a
// two-dash form. An id is "0x" and hexadecimal digits or decimal digits, as X
// prints them; 0 (no window) and anything else are refused.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct SaverTarget {
    enum Kind { OwnWindow, GivenWindow, Invalid };
    Kind kind = OwnWindow;
    unsigned long window = 0;  // GivenWindow: the X id of the window
    std::string problem;       // Invalid: what is wrong, for standard error
};

// True, with the id in `id`, if `text` is a window id.
inline bool parseWindowId(const std::string& text, unsigned long& id)
{
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const std::string digits = hex ? text.substr(2) : text;
    if (digits.empty() || digits.size() > 10)
        return false;
    std::uint64_t value = 0;
    for (const char c : digits) {
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (hex && c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            return false;
        value = value * (hex ? 16 : 10) + std::uint64_t(d);
    }
    // X ids are 32-bit, and 0 is None.
    if (value == 0 || value > 0xFFFFFFFFu)
        return false;
    id = static_cast<unsigned long>(value);
    return true;
}

// `args` are the arguments after the program's name; `environmentWindow` is
// XSCREENSAVER_WINDOW, or null when it is not set.
inline SaverTarget saverTarget(const std::vector<std::string>& args, const char* environmentWindow)
{
    SaverTarget target;
    bool given = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--root" || a == "-root")
            continue;
        if (a != "--window-id" && a != "-window-id")
            return {SaverTarget::Invalid, 0, "unknown argument '" + a + "'"};
        if (i + 1 == args.size())
            return {SaverTarget::Invalid, 0, a + " needs a window id"};
        if (!parseWindowId(args[++i], target.window))
            return {SaverTarget::Invalid, 0, "'" + args[i] + "' is not a window id"};
        given = true;
    }
    if (given) {
        target.kind = SaverTarget::GivenWindow;
    } else if (environmentWindow) {
        if (!parseWindowId(environmentWindow, target.window))
            return {SaverTarget::Invalid, 0,
                    "XSCREENSAVER_WINDOW '" + std::string(environmentWindow) + "' is not a window id"};
        target.kind = SaverTarget::GivenWindow;
    }
    return target;
}
