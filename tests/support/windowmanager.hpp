// A window manager (fluxbox) on a test's X server, with a home directory of its
// own in a temporary directory so that it writes nothing in the user's home,
// and ended when the object goes away.
#pragma once

#include "program.hpp"

#include <memory>
#include <string>

class XServer;

class WindowManager {
public:
    // Returns once the manager has announced itself on the server.
    explicit WindowManager(const XServer& server);
    ~WindowManager();
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

private:
    std::string home_;
    std::unique_ptr<Program> fluxbox_;
};
