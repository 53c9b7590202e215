#include "platform/core/textinputstream.h"

#include <cerrno>
#include <unistd.h>

namespace platform {

TextInputStream::~TextInputStream() { Close(); }

std::string TextInputStream::ReadAll() {
  std::string text;
  char buffer[16384];
  while (m_fd >= 0) {
    const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) m_failed = true;
    if (n <= 0) break;
    text.append(buffer, std::size_t(n));
  }
  return text;
}

void TextInputStream::Close() {
  if (m_fd >= 0) ::close(m_fd);
  m_fd = -1;
}

}  // namespace platform
