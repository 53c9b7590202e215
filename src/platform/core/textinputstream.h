#pragma once

#include <cstddef>
#include <string>

namespace platform {

// A file open for reading as text. Closes the file when it goes away.
class TextInputStream {
public:
    // Takes ownership of an open file descriptor.
    explicit TextInputStream(int fd) : m_fd(fd) {}
    TextInputStream(const TextInputStream&) = delete;
    TextInputStream& operator=(const TextInputStream&) = delete;
    ~TextInputStream();

    // The next count bytes, fewer only at the end of the file; empty there.
    std::string Read(std::size_t count);
    // The rest of the file, as its bytes stand.
    std::string ReadAll();
    // True once a read has failed: what ReadAll gave is not the whole file.
    bool ReadError() const { return m_failed; }
    void Close();

private:
    int m_fd;
    bool m_failed = false;
};

}  // namespace platform
