// A private virtual X server (Xvfb) for one test, on a display number the
// server picks itself, so that tests never share a screen.
#pragma once

typedef struct _XDisplay Display;

#include <string>
#include <sys/types.h>

class XServer {
public:
    XServer(int width, int height);
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    const std::string& display() const { return name_; }
    Display* connection() const { return dpy_; }
    int width() const { return width_; }
    int height() const { return height_; }

private:
    pid_t pid_ = -1;
    std::string name_;
    Display* dpy_ = nullptr;
    int width_;
    int height_;
};
