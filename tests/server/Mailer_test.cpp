// The two mailers: files in an outbox, and SMTP through libcurl against a small fake relay.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "TestServer.h"
#include "server/OutboxMailer.h"
#include "server/SmtpMailer.h"

namespace servertest {
namespace {

TEST(OutboxMailer, WritesOneOwnerOnlyFilePerMessage) {
  TempDir dir;
  server::OutboxMailer mailer(dir.Path() / "out" / "box", "Brevantix <no-reply@example.com>");
  const auto first = mailer.Send({"ann@example.com", "Code", "Your code is: ABCD\nBye"});
  const auto second = mailer.Send({"bob@example.com", "Code", "another"});
  ASSERT_TRUE(first.ok) << first.error;
  ASSERT_TRUE(second.ok) << second.error;
  EXPECT_NE(first.where, second.where);

  std::ifstream in(first.where);
  std::stringstream ss;
  ss << in.rdbuf();
  const std::string text = ss.str();
  EXPECT_NE(text.find("To: <ann@example.com>\r\n"), std::string::npos);
  EXPECT_NE(text.find("From: Brevantix <no-reply@example.com>\r\n"), std::string::npos);
  EXPECT_NE(text.find("Subject: Code\r\n"), std::string::npos);
  EXPECT_NE(text.find("\r\n\r\nYour code is: ABCD\r\nBye\r\n"), std::string::npos);
  struct stat st{};
  ASSERT_EQ(stat(first.where.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir.Path() / "out" / "box")) {
    EXPECT_EQ(e.path().extension(), ".eml");  // no temp files left behind
    ++files;
  }
  EXPECT_EQ(files, 2);
}

TEST(OutboxMailer, ReportsAFolderItCannotUse) {
  TempDir dir;
  std::ofstream(dir.Path() / "file") << "x";
  server::OutboxMailer mailer(dir.Path() / "file" / "sub", "a@b");
  const auto result = mailer.Send({"ann@example.com", "s", "b"});
  EXPECT_FALSE(result.ok);
  EXPECT_NE(result.error.find("outbox"), std::string::npos) << result.error;
}

// Speaks just enough SMTP for one message; refuses recipients at refuse.example.
class FakeRelay {
 public:
  FakeRelay() {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    listen(fd_, 1);
    thread_ = std::thread([this] { Serve(); });
  }
  ~FakeRelay() {
    shutdown(fd_, SHUT_RDWR);
    close(fd_);
    thread_.join();
  }
  int Port() const { return port_; }
  std::string commands;
  std::string data;

 private:
  void Serve() {
    const int c = accept(fd_, nullptr, nullptr);
    if (c < 0) return;
    auto say = [&](const std::string& s) { (void)!write(c, s.data(), s.size()); };
    say("220 fake ESMTP\r\n");
    std::string buffer;
    bool inData = false;
    char chunk[4096];
    for (;;) {
      const auto pos = buffer.find("\r\n");
      if (pos == std::string::npos) {
        const ssize_t n = read(c, chunk, sizeof chunk);
        if (n <= 0) break;
        buffer.append(chunk, static_cast<std::size_t>(n));
        continue;
      }
      const std::string line = buffer.substr(0, pos);
      buffer.erase(0, pos + 2);
      if (inData) {
        if (line == ".") {
          inData = false;
          say("250 queued\r\n");
        } else {
          data += line + "\n";
        }
        continue;
      }
      commands += line + "\n";
      if (line.starts_with("EHLO")) say("250 fake\r\n");
      else if (line.starts_with("RCPT") && line.find("refuse.example") != std::string::npos) say("550 no such user\r\n");
      else if (line == "DATA") {
        inData = true;
        say("354 go on\r\n");
      } else if (line == "QUIT") {
        say("221 bye\r\n");
        break;
      } else {
        say("250 ok\r\n");
      }
    }
    close(c);
  }
  int fd_ = -1;
  int port_ = 0;
  std::thread thread_;
};

server::SmtpSettings Local(int port) {
  server::SmtpSettings s;
  s.url = "smtp://127.0.0.1:" + std::to_string(port);
  s.from = "Brevantix <codes@example.com>";
  s.tls = server::SmtpSettings::Tls::Off;
  s.timeoutSeconds = 10;
  return s;
}

TEST(SmtpMailer, DeliversThroughTheRelay) {
  FakeRelay relay;
  server::SmtpMailer mailer(Local(relay.Port()));
  const auto result = mailer.Send({"ann@example.com", "Brevantix password reset code", "code is: WXYZ\n.leading dot"});
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_NE(relay.commands.find("MAIL FROM:<codes@example.com>"), std::string::npos) << relay.commands;
  EXPECT_NE(relay.commands.find("RCPT TO:<ann@example.com>"), std::string::npos) << relay.commands;
  EXPECT_NE(relay.data.find("To: <ann@example.com>"), std::string::npos);
  EXPECT_NE(relay.data.find("code is: WXYZ"), std::string::npos);
  // A body line starting with "." is escaped so it cannot end the message early.
  EXPECT_NE(relay.data.find("\n..leading dot"), std::string::npos) << relay.data;
}

TEST(SmtpMailer, ReportsARefusedRecipient) {
  FakeRelay relay;
  server::SmtpMailer mailer(Local(relay.Port()));
  const auto result = mailer.Send({"x@refuse.example", "s", "b"});
  EXPECT_FALSE(result.ok);
  EXPECT_FALSE(result.error.empty());
}

TEST(SmtpMailer, ReportsAnUnreachableRelayWithoutItsPassword) {
  int port = 0;
  {
    FakeRelay probe;  // a port that was free a moment ago and is closed now
    port = probe.Port();
  }
  auto settings = Local(port);
  settings.url = "smtp://user:hunter2@127.0.0.1:" + std::to_string(port);
  const auto result = server::SmtpMailer(settings).Send({"a@b.c", "s", "b"});
  EXPECT_FALSE(result.ok);
  EXPECT_FALSE(result.error.empty());
  EXPECT_EQ(result.where.find("hunter2"), std::string::npos) << result.where;
  EXPECT_EQ(result.error.find("hunter2"), std::string::npos) << result.error;
}

TEST(SmtpMailer, RequiredTlsIsNotSkippedWhenTheRelayOffersNone) {
  FakeRelay relay;
  auto settings = Local(relay.Port());
  settings.tls = server::SmtpSettings::Tls::Required;
  const auto result = server::SmtpMailer(settings).Send({"ann@example.com", "s", "code"});
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(relay.data, "");
}

}  // namespace
}  // namespace servertest
