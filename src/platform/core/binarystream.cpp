/*
 * Writes bytes to a file descriptor it owns. It keeps the first failure in m_failed, so later
 * Write and Flush calls return false and Close reports it. The destructor closes the descriptor.
 */
#include "platform/core/binarystream.h"

#include <unistd.h>
#include <cerrno>

namespace platform {

BinaryStream::~BinaryStream() { Close(); }

bool BinaryStream::Write(std::string_view bytes)
{
    if (m_fd < 0) return false;
    // A short write drops only the part that was written and loops. EINTR retries the write, while
    // zero or any other error marks the stream failed for good.
    while (!bytes.empty() && !m_failed) {
        const ssize_t n = ::write(m_fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            m_failed = true;
            break;
        }
        bytes.remove_prefix(std::size_t(n));
    }
    return !m_failed;
}

bool BinaryStream::Flush()
{
    if (m_fd < 0) return false;
    if (::fsync(m_fd) != 0) m_failed = true;
    return !m_failed;
}

bool BinaryStream::Close()
{
    if (m_fd < 0) return !m_failed;
    // close() is not retried on EINTR: on Linux the descriptor is gone either way.
    if (::close(m_fd) != 0) m_failed = true;
    // With the descriptor at -1, a second Close, including the destructor's, returns the kept
    // result without closing again.
    m_fd = -1;
    return !m_failed;
}

}  // namespace platform
