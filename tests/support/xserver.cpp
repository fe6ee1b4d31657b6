/*
 * Starts an X server as a child process, learns its display number through a pipe and holds a
 * client connection to it. start() leaves both the process and the connection open, and end()
 * undoes them; start() calls it before throwing, because the destructor does not run when a
 * constructor throws.
 */
#include "xserver.hpp"

#include <X11/Xlib.h>

#include <csignal>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

XServer::XServer(int width, int height) : width_(width), height_(height)
{
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    start({"Xvfb", "-screen", "0", screen, "-noreset", "-nolisten", "tcp", "+extension", "GLX", "+extension", "XTEST"});
}

void XServer::start(std::vector<std::string> command)
{
    int fds[2];
    if (pipe(fds) != 0)
        throw std::runtime_error("pipe failed");
    const std::string server = command.front();
    // Inserted before argv is built, since argv points into these strings. A write end of 5 gives
    // "Xvfb -displayfd 5 -screen ...".
    command.insert(command.begin() + 1, {"-displayfd", std::to_string(fds[1])});
    std::vector<char*> argv;
    for (std::string& arg : command)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
        close(fds[0]);
        const int devnull = open("/dev/null", O_RDWR);
        dup2(devnull, 0);
        dup2(devnull, 1);
        dup2(devnull, 2);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    // With the parent's copy closed, a server that dies early ends the read at once instead of
    // using up the poll's 20 seconds.
    close(fds[1]);
    const int fd = fds[0];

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
    // Closed while the server still lives: Xlib by default exits the whole process when it finds
    // its connection broken.
    if (dpy_)
        XCloseDisplay(dpy_);
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    if (!configDir_.empty())
        std::filesystem::remove_all(configDir_);
}
