// What the screensaver is asked to do, read from its command line as Windows
// writes it: a switch, in either case, with a window handle after a colon or
// as the next word.
//
//   /s          full screen, until the user's activity ends it
//   /p HWND     a live preview in a child window of HWND
//   /c, /c:HWND settings (there are none: a message box says so, owned by
//   (nothing)   HWND when given; Explorer's "Configure" gives no argument)
//
// Anything else, /a HWND (the old password change) among it, asks for
// nothing, and so does a handle that is not a number or a preview without
// one.
#pragma once

#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

struct ScrCommand {
    enum Mode { Nothing, FullScreen, Preview, Configure };
    Mode mode = Nothing;
    std::uintptr_t window = 0;  // the preview's parent, or the message box's owner; 0 for none
};

// A window handle as Windows writes it, in decimal: its 32 significant bits,
// which on 64-bit Windows are sign-extended, so that a handle may be written
// as a negative number or as a large positive one. False unless the whole
// text is such a number.
inline bool parseWindowHandle(const std::string& text, std::uintptr_t& window)
{
    const bool negative = !text.empty() && text[0] == '-';
    const std::string digits = text.substr(negative ? 1 : 0);
    if (digits.empty() || digits.size() > 10)
        return false;
    std::int64_t value = 0;
    for (const char c : digits) {
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
        value = value * 10 + (c - '0');
    }
    if (negative ? value > -std::int64_t(INT32_MIN) : value > std::int64_t(UINT32_MAX))
        return false;
    const auto bits = static_cast<std::uint32_t>(negative ? -value : value);
    window = static_cast<std::uintptr_t>(static_cast<std::intptr_t>(static_cast<std::int32_t>(bits)));
    return true;
}

// `args` are the words after the program's name.
inline ScrCommand scrCommand(const std::vector<std::string>& args)
{
    if (args.empty())
        return {ScrCommand::Configure, 0};

    const std::string& first = args[0];
    if (first.size() < 2 || first[0] != '/' || (first.size() > 2 && first[2] != ':'))
        return {};
    const bool colon = first.size() > 2;
    const std::string number = colon ? first.substr(3) : args.size() > 1 ? args[1] : "";

    std::uintptr_t window = 0;
    switch (std::tolower(static_cast<unsigned char>(first[1]))) {
    case 's':
        return {ScrCommand::FullScreen, 0};
    case 'p':
        if (parseWindowHandle(number, window) && window != 0)
            return {ScrCommand::Preview, window};
        return {};
    case 'c':
        if (number.empty() || parseWindowHandle(number, window))
            return {ScrCommand::Configure, window};
        return {};
    default:
        return {};
    }
}
