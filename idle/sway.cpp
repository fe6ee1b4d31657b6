// sway's IPC (that of i3): a message is "i3-ipc", the payload's length and
// the message's type, as 32-bit numbers in the machine's order, then the
// payload; the answer has the same form. Type 0 runs commands, type 3 lists
// the outputs.

#include "sway.hpp"
#include "sway_outputs.hpp"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace idle {

namespace {

const char magic[] = "i3-ipc";
constexpr std::size_t magicSize = sizeof magic - 1;

// Moves all `size` bytes of `data` with `io`, read or write, in as many calls
// as it takes.
template <typename Byte, typename Io>
bool whole(Io io, int fd, Byte* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = io(fd, data, size);
        if (n <= 0)
            return false;
        data += n;
        size -= std::size_t(n);
    }
    return true;
}

} // namespace

SwayIpc::SwayIpc()
{
    const char* path = std::getenv("SWAYSOCK");
    sockaddr_un address{};
    if (!path || !*path || std::strlen(path) >= sizeof address.sun_path)
        return;
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, path);
    fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ >= 0 && connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) < 0) {
        close(fd_);
        fd_ = -1;
    }
}

SwayIpc::~SwayIpc()
{
    if (fd_ >= 0)
        close(fd_);
}

std::string SwayIpc::ask(unsigned type, const std::string& payload)
{
    std::string message(magic, magicSize);
    const std::uint32_t header[2] = {std::uint32_t(payload.size()), type};
    message.append(reinterpret_cast<const char*>(header), sizeof header);
    message += payload;
    char answerHeader[magicSize + sizeof header];
    if (!whole(write, fd_, message.data(), message.size()) || !whole(read, fd_, answerHeader, sizeof answerHeader))
        return "";
    std::uint32_t answer[2];
    std::memcpy(answer, answerHeader + magicSize, sizeof answer);
    std::string body(answer[0], '\0');
    if (!whole(read, fd_, body.data(), body.size()))
        return "";
    return body;
}

bool SwayIpc::focusOutputAt(int x, int y)
{
    const std::string output = swayOutputAt(ask(3, ""), x, y);
    if (output.empty())
        return false;
    return ask(0, "focus output \"" + output + "\"").find("\"success\": true") != std::string::npos;
}

} // namespace idle
