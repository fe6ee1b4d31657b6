#include "xserver.hpp"

#include <X11/Xlib.h>

#include <csignal>
#include <filesystem>
#include <stdexcept>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

XServer::XServer(int width, int height) : width_(width), height_(height)
{
    int fds[2];
    if (pipe(fds) != 0)
        throw std::runtime_error("pipe failed");
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    const std::string fd = std::to_string(fds[1]);
    pid_ = fork();
    if (pid_ == 0) {
        close(fds[0]);
        const int devnull = open("/dev/null", O_RDWR);
        dup2(devnull, 0);
        dup2(devnull, 1);
        dup2(devnull, 2);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-noreset", "-nolisten",
               "tcp", "+extension", "GLX", "+extension", "XTEST", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    connect(fds[0], "Xvfb");
}

void XServer::connect(int fd, const std::string& server)
{
    // The server writes its display number once it accepts connections.
    std::string number;
    pollfd p{fd, POLLIN, 0};
    char c;
    while (poll(&p, 1, 20000) > 0 && read(fd, &c, 1) == 1 && c != '\n')
        number += c;
    close(fd);
    if (number.empty()) {
        end();
        throw std::runtime_error(server + " did not start");
    }
    name_ = ":" + number;
    dpy_ = XOpenDisplay(name_.c_str());
    if (!dpy_) {
        end();
        throw std::runtime_error("cannot connect to " + name_);
    }
}

XServer::~XServer()
{
    end();
}

void XServer::end()
{
    if (dpy_)
        XCloseDisplay(dpy_);
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    if (!configDir_.empty())
        std::filesystem::remove_all(configDir_);
}
