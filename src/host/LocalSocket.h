// Local stream sockets (Unix domain) carrying framed messages between two processes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace host {

// The folder for the user's sockets: $XDG_RUNTIME_DIR, else /tmp/ombra-<uid> (made mode 0700).
// Empty when neither can be used.
std::string LocalSocketDirectory();

// One end of a connection, or a listening socket. A message is a 32-bit command, a 32-bit byte
// count and that many bytes, integers little-endian.
class CLocalSocket {
 public:
  CLocalSocket() = default;
  ~CLocalSocket();
  CLocalSocket(const CLocalSocket&) = delete;
  CLocalSocket& operator=(const CLocalSocket&) = delete;
  CLocalSocket(CLocalSocket&& other) noexcept;
  CLocalSocket& operator=(CLocalSocket&& other) noexcept;

  // Binds path (a stale socket file there is replaced), makes it mode 0600 and listens.
  bool Listen(const std::string& path);
  // Waits up to timeoutMs (negative: no limit) for a connection on a listening socket.
  bool Accept(CLocalSocket& connection, int timeoutMs);
  bool Connect(const std::string& path);
  bool IsOpen() const { return m_fd >= 0; }
  void Close();
  int Descriptor() const { return m_fd; }

  bool SendMessage(uint32_t command, const void* data, uint32_t size);

  enum class Wait { Message, Timeout, Closed };
  // Waits up to timeoutMs (negative: no limit) for one whole message. A message announcing more
  // than maxSize bytes breaks the connection (Closed), as does the peer closing it.
  Wait ReceiveMessage(uint32_t& command, std::vector<uint8_t>& data, int timeoutMs,
                      uint32_t maxSize);

 private:
  bool FillFromSocket(int timeoutMs);
  int m_fd = -1;
  std::string m_boundPath;  // removed when a listening socket closes
  std::vector<uint8_t> m_pending;
};

}  // namespace host
