#pragma once

#include <string_view>

namespace platform {

// A file open for writing. Failures are kept: once a write, flush or close has
// failed, Close() reports false. Closes the file when it goes away.
class BinaryStream {
public:
    // Takes ownership of an open file descriptor.
    explicit BinaryStream(int fd) : m_fd(fd) {}
    BinaryStream(const BinaryStream&) = delete;
    BinaryStream& operator=(const BinaryStream&) = delete;
    ~BinaryStream();

    bool Write(std::string_view bytes);
    // Forces what was written onto the disk (fsync).
    bool Flush();
    // True when the file was written, flushed and closed without a failure.
    bool Close();

private:
    int m_fd;
    bool m_failed = false;
};

}  // namespace platform
