// Local sockets: a private socket file, framed messages, and a peer that lies about sizes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>

#include "host/LocalSocket.h"
#include "support/TempDir.h"

namespace {

struct Pair {
  host::CLocalSocket listener, client, server;
};

// Runs on one thread: the connection waits in the listener's queue until Accept takes it. The &&
// chain keeps the order, since the client can't connect before the path is being listened on.
bool Connect(Pair& p, const std::string& path) {
  return p.listener.Listen(path) && p.client.Connect(path) && p.listener.Accept(p.server, 1000);
}

TEST(LocalSocket, ListensOnAPrivateSocketAndCarriesMessagesBothWays) {
  testsupport::TempDir dir;
  std::string path = (dir.Path() / "link.sock").string();
  Pair p;
  ASSERT_TRUE(Connect(p, path));
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  std::vector<uint8_t> big(5000, 0xAB);
  // Five bytes include the terminating zero, which the string comparison on the receiving side
  // relies on.
  ASSERT_TRUE(p.client.SendMessage(4, "PATH", 5));
  ASSERT_TRUE(p.client.SendMessage(3, nullptr, 0));
  // Three messages are sent before the first is read, so the receiver has to find the boundaries
  // itself. This one is also longer than the others by far, at 5000 bytes.
  ASSERT_TRUE(p.client.SendMessage(6, big.data(), static_cast<uint32_t>(big.size())));
  uint32_t command = 0;
  std::vector<uint8_t> data;
  ASSERT_EQ(p.server.ReceiveMessage(command, data, 1000, 8192), host::CLocalSocket::Wait::Message);
  EXPECT_EQ(command, 4u);
  EXPECT_STREQ(reinterpret_cast<const char*>(data.data()), "PATH");
  ASSERT_EQ(p.server.ReceiveMessage(command, data, 1000, 8192), host::CLocalSocket::Wait::Message);
  EXPECT_EQ(command, 3u);
  EXPECT_TRUE(data.empty());
  ASSERT_EQ(p.server.ReceiveMessage(command, data, 1000, 8192), host::CLocalSocket::Wait::Message);
  EXPECT_EQ(data, big);
  // All three messages have been taken, and a wait of 0 returns at once instead of blocking.
  EXPECT_EQ(p.server.ReceiveMessage(command, data, 0, 8192), host::CLocalSocket::Wait::Timeout);

  ASSERT_TRUE(p.server.SendMessage(1, "ok", 2));
  ASSERT_EQ(p.client.ReceiveMessage(command, data, 1000, 8192), host::CLocalSocket::Wait::Message);
  EXPECT_EQ(command, 1u);

  p.listener.Close();
  EXPECT_NE(stat(path.c_str(), &st), 0) << "the socket file goes with the listener";
}

TEST(LocalSocket, OversizedMessagesAndClosedPeersEndTheConnection) {
  testsupport::TempDir dir;
  std::string path = (dir.Path() / "link.sock").string();
  Pair p;
  ASSERT_TRUE(Connect(p, path));
  std::vector<uint8_t> data(300, 1);
  ASSERT_TRUE(p.client.SendMessage(5, data.data(), 300));
  uint32_t command;
  // The receiver's own limit decides: 300 bytes exceed 264, so it gives up the connection and
  // closes its socket.
  EXPECT_EQ(p.server.ReceiveMessage(command, data, 1000, 264), host::CLocalSocket::Wait::Closed);
  EXPECT_FALSE(p.server.IsOpen());

  Pair q;
  ASSERT_TRUE(Connect(q, (dir.Path() / "other.sock").string()));
  ASSERT_TRUE(q.client.SendMessage(8, nullptr, 0));
  q.client.Close();
  // A message sent before the peer closed is still delivered; the closing shows only on the next
  // call.
  EXPECT_EQ(q.server.ReceiveMessage(command, data, 1000, 64), host::CLocalSocket::Wait::Message);
  EXPECT_EQ(command, 8u);
  EXPECT_EQ(q.server.ReceiveMessage(command, data, 1000, 64), host::CLocalSocket::Wait::Closed);
  EXPECT_FALSE(q.server.SendMessage(1, nullptr, 0));
}

TEST(LocalSocket, DirectoryIsTheRuntimeFolderOrAPrivateFallback) {
  const char* saved = std::getenv("XDG_RUNTIME_DIR");
  // Copied because setenv may invalidate the text that getenv returned.
  std::string keep = saved ? saved : "";
  testsupport::TempDir dir;
  setenv("XDG_RUNTIME_DIR", dir.Path().c_str(), 1);
  EXPECT_EQ(host::LocalSocketDirectory(), dir.Path().string());
  unsetenv("XDG_RUNTIME_DIR");
  std::string fallback = host::LocalSocketDirectory();
  EXPECT_EQ(fallback, "/tmp/ombra-" + std::to_string(getuid()));
  struct stat st;
  ASSERT_EQ(stat(fallback.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // If the variable was not set at the start, the unsetenv above has already restored that state.
  if (saved) setenv("XDG_RUNTIME_DIR", keep.c_str(), 1);
}

}  // namespace
