// The debugger link over a local socket.
#include "script/LuaDebugLink.h"

#include "script/LuaDebugRecords.h"

namespace Vorngen {

// Carries the debugger's messages over a local socket, passing each call on and translating the
// socket's wait results into the link's own.
CSocketDebugLink::CSocketDebugLink(std::string path)
    : m_path(path.empty() ? DefaultPath() : std::move(path)) {}

std::string CSocketDebugLink::DefaultPath() {
  std::string dir = host::LocalSocketDirectory();
  return dir.empty() ? std::string() : dir + "/" + kLuaDebugSocketName;
}

// An empty path, left when no socket folder is known, fails here without a connection attempt.
bool CSocketDebugLink::Open() { return !m_path.empty() && m_socket.Connect(m_path); }

bool CSocketDebugLink::Send(uint32_t command, const void* data, uint32_t size) {
  return m_socket.SendMessage(command, data, size);
}

ILuaDebugLink::Wait CSocketDebugLink::Receive(uint32_t& command, std::vector<uint8_t>& data,
                                              int timeoutMs) {
  switch (m_socket.ReceiveMessage(command, data, timeoutMs, kDebugMaxMessage)) {
    case host::CLocalSocket::Wait::Message:
      return Wait::Message;
    case host::CLocalSocket::Wait::Timeout:
      return Wait::Timeout;
    // Any other socket result counts as closed, so the server disconnects and does not wait again.
    default:
      return Wait::Closed;
  }
}

void CSocketDebugLink::Close() { m_socket.Close(); }

}  // namespace Vorngen
