// The XDG autostart entry that has the desktop (GNOME, KDE Plasma, Xfce,
// MATE and others) run `ombrix-idle SECONDS` at each login, and where it
// goes.
#pragma once

#include <optional>
#include <string>

namespace idle {

// $XDG_CONFIG_HOME/autostart/ombrix-idle.desktop, with ~/.config for an
// unset, empty or relative XDG_CONFIG_HOME, as the XDG base directories
// say; none without either.
inline std::optional<std::string> autostartPath(const char* xdgConfigHome, const char* home)
{
    std::string config;
    if (xdgConfigHome && xdgConfigHome[0] == '/')
        config = xdgConfigHome;
    else if (home && home[0] == '/')
        config = std::string(home) + "/.config";
    else
        return std::nullopt;
    return config + "/autostart/ombrix-idle.desktop";
}

// A program's path as a word of an Exec key: quoted where it holds a
// character that desktops read as a shell's (space, quotes, `$`, `;` and
// the like), with `"`, `` ` ``, `$` and `\` escaped inside the quotes; then
// `%` doubled and `\` escaped again, as in any string value.
inline std::string execWord(const std::string& word)
{
    std::string quoted = word;
    if (word.find_first_of(" \t\n\"'\\><~|&;$*?#()`") != std::string::npos) {
        quoted = "\"";
        for (char c : word) {
            if (c == '"' || c == '`' || c == '$' || c == '\\')
                quoted += '\\';
            quoted += c;
        }
        quoted += '"';
    }
    std::string value;
    for (char c : quoted) {
        if (c == '%')
            value += '%';
        else if (c == '\\')
            value += '\\';
        value += c;
    }
    return value;
}

// The entry that runs `program SECONDS`.
inline std::string autostartEntry(const std::string& program, unsigned long seconds)
{
    const std::string time = std::to_string(seconds);
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Ombrix Set when idle\n"
           "Comment=Starts Ombrix Set when the desktop has been idle for " + time + " seconds\n"
           "Exec=" + execWord(program) + " " + time + "\n"
           "Icon=ombrix\n"
           "Terminal=false\n"
           "NoDisplay=true\n";
}

} // namespace idle
