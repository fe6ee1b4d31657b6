// Whether an X display is Xwayland, the X server of Wayland desktops (GNOME,
// KDE Plasma, sway), which passes on only some of what it is asked to do
// (pointer moves) and sees only some of the input (its own programs').
// linux/xwayland.cpp.
#pragma once

typedef struct _XDisplay Display;

bool isXwayland(Display* dpy);
