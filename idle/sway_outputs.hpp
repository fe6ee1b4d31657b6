// Which of sway's outputs is at a place of the X screen, from sway's answer
// to GET_OUTPUTS: a JSON array of objects, one an output, each with its
// "rect" first, then its "name" (sway writes its fields in that order).
// Xwayland before 23.1 names its monitors XWAYLAND0, XWAYLAND1...; sway knows
// its outputs by their own names: the place is what both share.
#pragma once

#include <cstdlib>
#include <string>

namespace idle {

namespace detail {

// The number after `"key":` at or after `from`, and where it ends.
inline bool numberAfter(const std::string& json, const std::string& key, std::size_t& from, long& value)
{
    const std::size_t at = json.find("\"" + key + "\":", from);
    if (at == std::string::npos)
        return false;
    const char* start = json.c_str() + at + key.size() + 3;
    char* end = nullptr;
    value = std::strtol(start, &end, 10);
    if (end == start)
        return false;
    from = std::size_t(end - json.c_str());
    return true;
}

} // namespace detail

// The name of the output whose rectangle holds (x, y); empty if none does.
inline std::string swayOutputAt(const std::string& json, int x, int y)
{
    for (std::size_t at = json.find("\"rect\":"); at != std::string::npos; at = json.find("\"rect\":", at)) {
        long left, top, width, height;
        if (!detail::numberAfter(json, "x", at, left) || !detail::numberAfter(json, "y", at, top) ||
            !detail::numberAfter(json, "width", at, width) || !detail::numberAfter(json, "height", at, height))
            return "";
        const std::size_t name = json.find("\"name\":", at);
        if (name == std::string::npos)
            return "";
        const std::size_t open = json.find('"', name + 7);
        const std::size_t close = open == std::string::npos ? open : json.find('"', open + 1);
        if (close == std::string::npos)
            return "";
        if (x >= left && x < left + width && y >= top && y < top + height)
            return json.substr(open + 1, close - open - 1);
        at = close;
    }
    return "";
}

} // namespace idle
