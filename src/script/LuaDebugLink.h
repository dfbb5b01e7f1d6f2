// The transport between the debugger server and its client, and its local-socket form.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/LocalSocket.h"

namespace Vorngen {

class ILuaDebugLink {
 public:
  virtual ~ILuaDebugLink() = default;
  // Finds the client and opens the link; false when no client is there.
  virtual bool Open() = 0;
  // One message to the client; false when the link is (or just became) closed.
  virtual bool Send(uint32_t command, const void* data, uint32_t size) = 0;
  enum class Wait { Message, Timeout, Closed };
  // Waits up to timeoutMs (negative: no limit) for the next message of the client.
  virtual Wait Receive(uint32_t& command, std::vector<uint8_t>& data, int timeoutMs) = 0;
  virtual void Close() = 0;
};

// The client listens on a local socket; the server connects to it.
class CSocketDebugLink : public ILuaDebugLink {
 public:
  // An empty path means the default: kLuaDebugSocketName in the user's socket folder.
  explicit CSocketDebugLink(std::string path = {});
  bool Open() override;
  bool Send(uint32_t command, const void* data, uint32_t size) override;
  Wait Receive(uint32_t& command, std::vector<uint8_t>& data, int timeoutMs) override;
  void Close() override;

  static std::string DefaultPath();

 private:
  std::string m_path;
  host::CLocalSocket m_socket;
};

}  // namespace Vorngen
