// A minimal RFB (VNC) client that gives a server real input: the handshake
// without authentication, then pointer and key events. It asks for a picture
// (of one pixel) only to learn that the server has handled its input.
#pragma once

#include <cstdint>
#include <string>

class RfbClient {
public:
    // Connects to a server listening on the Unix socket at `path`.
    explicit RfbClient(const std::string& path);
    ~RfbClient();
    RfbClient(const RfbClient&) = delete;
    RfbClient& operator=(const RfbClient&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }

    // The pointer to (x, y) on the server's screen, with no button down.
    void movePointer(int x, int y);
    // The first button pressed or released where the pointer is.
    void button(bool press);
    // A key, by its X keysym (as in <X11/keysymdef.h>).
    void key(std::uint32_t keysym, bool press);
    void tap(std::uint32_t keysym);

    // Returns once the server has handed all input sent so far on to its
    // desktop: it answers a request for one pixel of the screen after that.
    void sync();

private:
    void send(const std::string& bytes);
    std::string receive(std::size_t count);

    int fd_ = -1;
    int x_ = 0, y_ = 0;
    int width_ = 0;
    int height_ = 0;
    int bytesPerPixel_ = 4;
};
