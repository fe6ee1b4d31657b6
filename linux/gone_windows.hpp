// Errors about windows that go while requests about them are on their way.
//
// A window that the program made on a connection of its own, or that another
// client owns, can go before SFML's requests about it (drawing, clean-up)
// reach the X server, made on SFML's own connection. Those requests then
// fail with errors that Xlib's default handler would end the process on,
// with status 1. Errors about the windows named here are expected and
// ignored; any other goes to the handler there was before.
#pragma once

// Ignores, from now on, the errors about `window`.
void ignoreErrorsAbout(unsigned long window);
