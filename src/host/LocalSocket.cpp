// Local stream sockets (Unix domain) carrying framed messages between two processes.
#include "host/LocalSocket.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "host/ByteReader.h"

namespace host {
namespace {

// Moves length-prefixed messages over a byte stream, which keeps no message borders of its own. A
// listening socket hands each accepted descriptor to another CLocalSocket, while Connect opens the
// other end. SendMessage writes a header of command and size, then the body; ReceiveMessage
// gathers bytes in m_pending until a whole frame is there and leaves the surplus for the next
// call. A broken stream closes the socket, since its framing cannot be picked up again.
constexpr size_t kHeaderBytes = 8;

bool MakeAddress(const std::string& path, sockaddr_un& addr) {
  std::memset(&addr, 0, sizeof addr);
  addr.sun_family = AF_UNIX;
  // The path must be shorter than sun_path, because the copy below includes the terminating null.
  if (path.empty() || path.size() >= sizeof addr.sun_path) return false;
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  return true;
}

void PutU32(uint8_t* p, uint32_t v) {
  // Shifting puts the lowest byte first whatever the host's byte order: 0x01020304 becomes 04 03
  // 02 01.
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Waits for input on fd; true when there is some (or the peer hung up).
bool PollIn(int fd, int timeoutMs) {
  pollfd p{fd, POLLIN, 0};
  for (;;) {
    int r = poll(&p, 1, timeoutMs < 0 ? -1 : timeoutMs);
    if (r > 0) return true;
    if (r == 0) return false;
    if (errno != EINTR) return true;  // let the read report the failure
  }
}

}  // namespace

std::string LocalSocketDirectory() {
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
    struct stat st;
    if (stat(runtime, &st) == 0 && S_ISDIR(st.st_mode)) return runtime;
  }
  std::string dir = "/tmp/ombra-" + std::to_string(getuid());
  if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return {};
  struct stat st;
  // An entry that was already there passes mkdir as EEXIST and is judged here: lstat does not
  // follow a symbolic link, so a link fails S_ISDIR, and another user's directory is refused.
  if (lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid()) return {};
  if ((st.st_mode & 0777) != 0700) chmod(dir.c_str(), 0700);
  return dir;
}

CLocalSocket::~CLocalSocket() { Close(); }

CLocalSocket::CLocalSocket(CLocalSocket&& other) noexcept
    : m_fd(other.m_fd),
      m_boundPath(std::move(other.m_boundPath)),
      m_pending(std::move(other.m_pending)) {
  // The source must forget both descriptor and path, or its destructor would close this socket and
  // delete its file.
  other.m_fd = -1;
  other.m_boundPath.clear();
}

CLocalSocket& CLocalSocket::operator=(CLocalSocket&& other) noexcept {
  if (this != &other) {
    Close();
    m_fd = other.m_fd;
    m_boundPath = std::move(other.m_boundPath);
    m_pending = std::move(other.m_pending);
    other.m_fd = -1;
    other.m_boundPath.clear();
  }
  return *this;
}

void CLocalSocket::Close() {
  if (m_fd >= 0) ::close(m_fd);
  m_fd = -1;
  if (!m_boundPath.empty()) ::unlink(m_boundPath.c_str());
  m_boundPath.clear();
  m_pending.clear();
}

bool CLocalSocket::Listen(const std::string& path) {
  Close();
  sockaddr_un addr;
  if (!MakeAddress(path, addr)) return false;
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  struct stat st;
  // Only a socket file is removed; a regular file at the path stays and makes bind fail.
  if (lstat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) ::unlink(path.c_str());
  // bind creates the file under this mask, so it has no group or other rights even before chmod.
  // The mask belongs to the whole process and is put back at once.
  mode_t old = umask(0177);
  bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  umask(old);
  if (!bound || chmod(path.c_str(), 0600) != 0 || ::listen(fd, 1) != 0) {
    // After a failed bind the file at the path is not ours, so it is left alone.
    if (bound) ::unlink(path.c_str());
    ::close(fd);
    return false;
  }
  m_fd = fd;
  m_boundPath = path;
  return true;
}

bool CLocalSocket::Accept(CLocalSocket& connection, int timeoutMs) {
  if (m_fd < 0 || !PollIn(m_fd, timeoutMs)) return false;
  int fd = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
  if (fd < 0) return false;
  // The old connection is dropped only once a new one exists. Its m_boundPath stays empty, so
  // closing it does not remove the listener's file.
  connection.Close();
  connection.m_fd = fd;
  return true;
}

bool CLocalSocket::Connect(const std::string& path) {
  Close();
  sockaddr_un addr;
  if (!MakeAddress(path, addr)) return false;
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    return false;
  }
  m_fd = fd;
  return true;
}

bool CLocalSocket::SendMessage(uint32_t command, const void* data, uint32_t size) {
  if (m_fd < 0 || (size > 0 && !data)) return false;
  uint8_t header[kHeaderBytes];
  PutU32(header, command);
  PutU32(header + 4, size);
  const uint8_t* parts[2] = {header, static_cast<const uint8_t*>(data)};
  size_t lengths[2] = {kHeaderBytes, size};
  for (int i = 0; i < 2; ++i) {
    size_t done = 0;
    while (done < lengths[i]) {
      // send may take only part of the bytes, hence the loop; MSG_NOSIGNAL turns a vanished peer
      // into an error instead of SIGPIPE.
      ssize_t n = ::send(m_fd, parts[i] + done, lengths[i] - done, MSG_NOSIGNAL);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        Close();
        return false;
      }
      done += static_cast<size_t>(n);
    }
  }
  return true;
}

// Returns false only when the stream ended or failed. A timeout returns true with m_pending
// unchanged, which the caller detects by its size.
bool CLocalSocket::FillFromSocket(int timeoutMs) {
  if (!PollIn(m_fd, timeoutMs)) return true;  // nothing yet
  uint8_t buf[8192];
  ssize_t n;
  do {
    n = ::recv(m_fd, buf, sizeof buf, 0);
  } while (n < 0 && errno == EINTR);
  if (n <= 0) return false;
  m_pending.insert(m_pending.end(), buf, buf + n);
  return true;
}

CLocalSocket::Wait CLocalSocket::ReceiveMessage(uint32_t& command, std::vector<uint8_t>& data,
                                                int timeoutMs, uint32_t maxSize) {
  if (m_fd < 0) return Wait::Closed;
  // One fixed deadline covers the whole message, however many pieces it arrives in.
  int64_t deadline = timeoutMs < 0 ? -1 : NowMs() + timeoutMs;
  for (;;) {
    if (m_pending.size() >= kHeaderBytes) {
      uint32_t size = Le32(m_pending.data() + 4);
      if (size > maxSize) {
        Close();
        return Wait::Closed;
      }
      // With 20 bytes pending and a size of 5, 12 >= 5 holds: 13 bytes are removed and 7 stay for
      // the next message.
      if (m_pending.size() - kHeaderBytes >= size) {
        command = Le32(m_pending.data());
        data.assign(m_pending.begin() + kHeaderBytes, m_pending.begin() + kHeaderBytes + size);
        m_pending.erase(m_pending.begin(), m_pending.begin() + kHeaderBytes + size);
        return Wait::Message;
      }
    }
    int wait = -1;
    if (deadline >= 0) {
      int64_t left = deadline - NowMs();
      // Zero time left still goes on to a poll that does not block, so a timeoutMs of 0 can pick
      // up bytes already waiting.
      if (left < 0) return Wait::Timeout;
      wait = static_cast<int>(left);
    }
    size_t before = m_pending.size();
    if (!FillFromSocket(wait)) {
      Close();
      return Wait::Closed;
    }
    if (m_pending.size() == before && deadline >= 0 && NowMs() >= deadline) return Wait::Timeout;
  }
}

}  // namespace host
