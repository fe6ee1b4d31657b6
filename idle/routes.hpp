// The routes by which a desktop tells a program that it is idle, and which
// one ombrix-idle takes: the first, in this order, that the desktop offers.
//
// - ext_idle_notifier_v1, the Wayland protocol that KDE Plasma's kwin and
//   sway from 1.10 on offer;
// - org_kde_kwin_idle, the older Wayland protocol of kwin and sway 1.7;
// - mutter's D-Bus API org.gnome.Mutter.IdleMonitor, on GNOME, which offers
//   neither Wayland protocol;
// - the X extension MIT-SCREEN-SAVER, on an X server that is not Xwayland
//   (Xwayland has it only in some versions, and there it sees only the X
//   programs' input).
#pragma once

#include <optional>

namespace idle {

enum class Route { ExtIdleNotifier, KdeIdle, MutterIdleMonitor, ScreenSaver };

// What the desktop offers, as found.
struct Offers {
    bool extIdleNotifier = false;
    bool kdeIdle = false;
    bool mutterIdleMonitor = false;
    bool screenSaver = false;  // MIT-SCREEN-SAVER on the X display
    bool xwayland = false;     // the X display is Xwayland
};

inline std::optional<Route> chooseRoute(const Offers& offers)
{
    if (offers.extIdleNotifier)
        return Route::ExtIdleNotifier;
    if (offers.kdeIdle)
        return Route::KdeIdle;
    if (offers.mutterIdleMonitor)
        return Route::MutterIdleMonitor;
    if (offers.screenSaver && !offers.xwayland)
        return Route::ScreenSaver;
    return std::nullopt;
}

inline const char* routeName(Route route)
{
    switch (route) {
    case Route::ExtIdleNotifier:
        return "the Wayland protocol ext_idle_notifier_v1";
    case Route::KdeIdle:
        return "the Wayland protocol org_kde_kwin_idle";
    case Route::MutterIdleMonitor:
        return "mutter's org.gnome.Mutter.IdleMonitor";
    case Route::ScreenSaver:
        return "the X extension MIT-SCREEN-SAVER";
    }
    return "";
}

} // namespace idle
