/*
 * Reads a file descriptor it owns with blocking read calls, retrying when a signal interrupts and
 * stopping at end of file or on error, which it remembers. ReadAll repeats 16 KiB reads until one
 * comes back empty; Close sets the descriptor to -1, so a second Close, the destructor and later
 * Reads do nothing.
 */
#include "platform/core/textinputstream.h"

#include <unistd.h>
#include <cerrno>

namespace platform {

TextInputStream::~TextInputStream() { Close(); }

std::string TextInputStream::Read(std::size_t count)
{
    std::string bytes(count, '\0');
    std::size_t got = 0;
    while (m_fd >= 0 && got < count) {
        const ssize_t n = ::read(m_fd, bytes.data() + got, count - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) m_failed = true;
        if (n <= 0) break;
        got += std::size_t(n);
    }
    bytes.resize(got);
    return bytes;
}

std::string TextInputStream::ReadAll()
{
    constexpr std::size_t kChunkBytes = 16384;
    std::string text;
    for (std::string chunk; !(chunk = Read(kChunkBytes)).empty();) text += chunk;
    return text;
}

void TextInputStream::Close()
{
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
}

}  // namespace platform
