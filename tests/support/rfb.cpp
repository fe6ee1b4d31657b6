/*
 * Speaks the client's side of RFB over a Unix socket, blocking until each step is done. The
 * constructor goes through the whole handshake, so a finished object can send input at once.
 * Messages are strings of big-endian fields passed through send and receive, which move the full
 * count of bytes or throw. Replies must be read to their last byte, since the next receive takes
 * whatever follows in the stream.
 */
#include "rfb.hpp"

#include <stdexcept>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// The cast to an unsigned byte keeps values from 128 up from being sign-extended. Bytes 4 and 0
// give 4 * 256 + 0 = 1024; a count above 4 would lose the leading bytes.
std::uint32_t bigEndian(const std::string& bytes, std::size_t at, int count)
{
    std::uint32_t value = 0;
    for (int i = 0; i < count; ++i)
        value = value << 8 | std::uint8_t(bytes[at + i]);
    return value;
}

// Fills from the last byte backwards: 1024 in two bytes becomes 4, 0. Bits that don't fit in the
// count are dropped.
std::string bigEndian(std::uint32_t value, int count)
{
    std::string bytes(count, '\0');
    for (int i = count - 1; i >= 0; --i, value >>= 8)
        bytes[i] = char(value & 0xff);
    return bytes;
}

} // namespace

RfbClient::RfbClient(const std::string& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // A path as long as the field is refused too, which leaves room for the terminating zero from
    // the zeroed address.
    if (path.size() >= sizeof address.sun_path)
        throw std::runtime_error("socket path too long: " + path);
    path.copy(address.sun_path, path.size());
    fd_ = socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd_ < 0 || connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        if (fd_ >= 0)
            close(fd_);
        throw std::runtime_error("cannot connect to the RFB server at " + path);
    }

    // The version: the server's, answered with 3.8.
    if (receive(12).rfind("RFB 003.", 0) != 0)
        throw std::runtime_error("not an RFB server");
    send("RFB 003.008\n");
    // Security: the server lists its types; this client takes "None" (1).
    const std::string types = receive(std::uint8_t(receive(1)[0]));
    // An empty list of types ends here as well.
    if (types.find('\1') == std::string::npos)
        throw std::runtime_error("the RFB server asks for authentication");
    send("\1");
    if (bigEndian(receive(4), 0, 4) != 0)
        throw std::runtime_error("the RFB server refused the connection");
    // ClientInit, shared; ServerInit: the screen's size, pixel format and name.
    send("\1");
    // The fixed part: width at 0, height at 2, the pixel format at 4 (its first byte is the bits
    // per pixel, so 32 gives 4 bytes), the name's length at 20.
    const std::string init = receive(24);
    width_ = int(bigEndian(init, 0, 2));
    height_ = int(bigEndian(init, 2, 2));
    bytesPerPixel_ = std::uint8_t(init[4]) / 8;
    // The name isn't used, but has to be taken off the stream.
    receive(bigEndian(init, 20, 4));
}

RfbClient::~RfbClient()
{
    close(fd_);
}

void RfbClient::movePointer(int x, int y)
{
    // PointerEvent: type 5, the buttons down, the position.
    send("\5" + std::string(1, '\0') + bigEndian(std::uint32_t(x), 2) + bigEndian(std::uint32_t(y), 2));
    // Kept because a button event must carry a position too.
    x_ = x;
    y_ = y;
}

void RfbClient::button(bool press)
{
    // The buttons are a mask with the first in the lowest bit. movePointer sends an empty mask, so
    // a move after a press also releases the button.
    send("\5" + std::string(1, press ? '\1' : '\0') + bigEndian(std::uint32_t(x_), 2) + bigEndian(std::uint32_t(y_), 2));
}

void RfbClient::key(std::uint32_t keysym, bool press)
{
    // KeyEvent: type 4, down or up, two bytes of padding, the keysym.
    send("\4" + std::string(1, press ? '\1' : '\0') + std::string(2, '\0') + bigEndian(keysym, 4));
}

void RfbClient::tap(std::uint32_t keysym)
{
    key(keysym, true);
    key(keysym, false);
}

void RfbClient::sync()
{
    // FramebufferUpdateRequest: type 3, not incremental, the pixel at (0, 0).
    send(std::string("\3\0", 2) + bigEndian(0, 2) + bigEndian(0, 2) + bigEndian(1, 2) + bigEndian(1, 2));
    // The answer, FramebufferUpdate (type 0), perhaps after a bell (type 2):
    // padding, the number of rectangles, each in the raw encoding (0) as
    // this client asked for no other.
    std::string type;
    // A bell is its type byte alone, so nothing more needs reading before the next message.
    while ((type = receive(1)) == "\2")
        ;
    if (type != std::string(1, '\0'))
        throw std::runtime_error("unexpected message from the RFB server");
    const std::uint32_t rectangles = bigEndian(receive(3), 1, 2);
    for (std::uint32_t i = 0; i < rectangles; ++i) {
        const std::string header = receive(12);
        if (bigEndian(header, 8, 4) != 0)
            throw std::runtime_error("the RFB server sent an encoding this client did not ask for");
        // The pixels are read and dropped: a 1 by 1 rectangle at 4 bytes per pixel is 4 bytes.
        receive(std::size_t(bigEndian(header, 4, 2)) * bigEndian(header, 6, 2) * std::size_t(bytesPerPixel_));
    }
}

void RfbClient::send(const std::string& bytes)
{
    for (std::size_t sent = 0; sent < bytes.size();) {
        // MSG_NOSIGNAL turns a closed connection into an error return, where SIGPIPE would end the
        // test program. A short write continues from `sent`.
        const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            throw std::runtime_error("the RFB server closed the connection");
        sent += std::size_t(n);
    }
}

std::string RfbClient::receive(std::size_t count)
{
    std::string bytes(count, '\0');
    for (std::size_t got = 0; got < count;) {
        pollfd p{fd_, POLLIN, 0};
        // The limit is for each wait, not the whole message: a server that keeps sending small
        // pieces may take longer.
        if (poll(&p, 1, 30000) != 1)
            throw std::runtime_error("the RFB server did not answer within 30 s");
        const ssize_t n = read(fd_, &bytes[got], count - got);
        if (n <= 0)
            throw std::runtime_error("the RFB server closed the connection");
        got += std::size_t(n);
    }
    return bytes;
}
