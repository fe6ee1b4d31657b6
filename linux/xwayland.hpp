// Whether the program's X server is Xwayland, the X server that Wayland
// desktops (GNOME, KDE Plasma, sway) run X programs on. Xwayland only pretends
// to move the pointer, so the dismissal rules must learn where it really is.
#pragma once

#ifdef OMBRIX_X11
bool underXwayland();
#else
// Builds for systems without X servers (Windows).
inline bool underXwayland()
{
    return false;
}
#endif
