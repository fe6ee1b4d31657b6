// mutter's own picture of its monitors, as a screen recorder has it: a screen
// cast of each monitor through mutter's D-Bus API (org.gnome.Mutter.ScreenCast),
// its frames read from a PipeWire daemon. With no session manager beside the
// daemon, each of the test's streams is linked to mutter's here.
//
// mutter sends a frame when it redraws a monitor: at once when the cast
// starts, then at each change (and at times with none).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

typedef struct sd_bus sd_bus;

class ScreenCast {
public:
    // Casts the monitors named `connectors` (as "Meta-0") of the mutter on
    // the session bus that `bus` is connected to, through the PipeWire daemon
    // at the socket `pipewire`. The casts last as long as the connection,
    // which the object takes and closes when it goes. Throws, saying why, if
    // they do not start.
    ScreenCast(sd_bus* bus, const std::string& pipewire, const std::vector<std::string>& connectors);
    ~ScreenCast();
    ScreenCast(const ScreenCast&) = delete;
    ScreenCast& operator=(const ScreenCast&) = delete;

    // Monitor `index`'s picture, rows from the top, RGB: the first frame
    // mutter sends after the call or, where it sends none within a second
    // (nothing changed there), the last it sent. Throws if it has sent none
    // within 30 s, or a frame not of `width` x `height`.
    std::vector<std::uint8_t> frame(std::size_t index, int width, int height);

private:
    struct Casts;
    std::unique_ptr<Casts> casts_;
};
