/*
 * Drives a headless Chromium through its DevTools pipe for tests. The constructor forks the
 * browser with the command pipe on descriptor 3 and the reply pipe on 4, then creates a blank page
 * target and attaches to it, keeping the session id. Call sends one NUL-terminated JSON command
 * and reads NUL-separated messages until the reply carrying its id arrives. The other methods
 * build commands on top of Call. JSON is handled by searching the text, not by parsing it.
 */
#include "headless_browser.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

namespace brisca::test {
namespace {

constexpr int kBrowserReadsFd = 3;   // DevTools pipe: commands in
constexpr int kBrowserWritesFd = 4;  // DevTools pipe: replies and events out
// Limit for one Call: if no matching reply arrives in time, Call returns an empty string.
constexpr auto kCallDeadline = std::chrono::seconds(30);

// Encodes one code point as UTF-8 in one to four bytes; for example 0xE9 becomes 0xC0|3 = C3
// followed by 0x80|0x29 = A9.
void AppendUtf8(std::string& out, unsigned code) {
  if (code < 0x80) {
    out.push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (code >> 6)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else if (code < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (code >> 12)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (code >> 18)));
    out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

}  // namespace

// Escapes only quotes, backslashes, LF and CR; other bytes, UTF-8 included, are copied as they
// are.
std::string JsonQuote(std::string_view utf8) {
  std::string out = "\"";
  for (const char c : utf8) {
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(c);
    } else if (c == '\n') {
      out.append("\\n");
    } else if (c == '\r') {
      out.append("\\r");
    } else {
      out.push_back(c);
    }
  }
  return out + "\"";
}

std::optional<std::string> JsonString(std::string_view json, std::string_view key) {
  const std::string marker = "\"" + std::string(key) + "\":\"";
  std::size_t pos = json.find(marker);
  if (pos == std::string_view::npos) return std::nullopt;
  pos += marker.size();
  std::string out;
  while (pos < json.size() && json[pos] != '"') {
    char c = json[pos++];
    if (c != '\\' || pos >= json.size()) {
      out.push_back(c);
      continue;
    }
    c = json[pos++];
    switch (c) {
      case 'n':
        out.push_back('\n');
        break;
      case 'r':
        out.push_back('\r');
        break;
      case 't':
        out.push_back('\t');
        break;
      case 'b':
        out.push_back('\b');
        break;
      case 'f':
        out.push_back('\f');
        break;
      case 'u': {
        unsigned code = std::stoul(std::string(json.substr(pos, 4)), nullptr, 16);
        pos += 4;
        if (code >= 0xD800 && code < 0xDC00 && json.substr(pos, 2) == "\\u") {
          const unsigned low = std::stoul(std::string(json.substr(pos + 2, 4)), nullptr, 16);
          code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
          pos += 6;
        }
        AppendUtf8(out, code);
        break;
      }
      default:
        out.push_back(c);
    }
  }
  return out;
}

// Skips every character outside the alphabet, '=' padding and line breaks included, and collects 6
// bits per character, emitting a byte whenever 8 are ready. For example, "TWE=" gives 19, then
// 19·64+22 = 1238, whose top 8 of 12 bits are 77 'M', then 97 'a'.
std::string Base64Decode(std::string_view text) {
  std::string out;
  unsigned bits = 0;
  int count = 0;
  for (const char c : text) {
    int v = -1;
    if (c >= 'A' && c <= 'Z')
      v = c - 'A';
    else if (c >= 'a' && c <= 'z')
      v = c - 'a' + 26;
    else if (c >= '0' && c <= '9')
      v = c - '0' + 52;
    else if (c == '+')
      v = 62;
    else if (c == '/')
      v = 63;
    if (v < 0) continue;
    bits = (bits << 6) | static_cast<unsigned>(v);
    count += 6;
    if (count >= 8) {
      count -= 8;
      out.push_back(static_cast<char>((bits >> count) & 0xFF));
    }
  }
  return out;
}

HeadlessBrowser::HeadlessBrowser(const std::filesystem::path& program,
                                 const std::filesystem::path& profile) {
  int in[2];
  int out[2];
  // If either pipe cannot be made, the constructor returns before forking.
  if (::pipe(in) != 0 || ::pipe(out) != 0) return;
  const std::filesystem::path log = profile.parent_path() / "chromium.log";
  m_pid = ::fork();
  if (m_pid == 0) {
    // The pipe ends must land on 3 and 4 without closing each other.
    const int reads = ::dup(in[0]);
    const int writes = ::dup(out[1]);
    ::dup2(reads, kBrowserReadsFd);
    ::dup2(writes, kBrowserWritesFd);
    // The browser's stdout and stderr go to a log next to the profile folder, which is emptied on
    // each start.
    const int logFd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(logFd, 1);
    ::dup2(logFd, 2);
    // Closes every descriptor above 4 below 256, including the dup copies and the original pipe
    // ends, so the browser keeps only the two DevTools ends besides 0 to 2.
    for (int fd = kBrowserWritesFd + 1; fd < 256; ++fd) ::close(fd);
    std::vector<std::string> args = {program.string(),
                                     "--headless",
                                     "--disable-gpu",
                                     "--no-first-run",
                                     "--no-default-browser-check",
                                     "--disable-background-networking",
                                     "--disable-component-update",
                                     "--disable-sync",
                                     "--disable-extensions",
                                     "--disable-dev-shm-usage",
                                     "--hide-scrollbars",
                                     "--window-size=800,600",
                                     "--user-data-dir=" + profile.string(),
                                     "--remote-debugging-pipe"};
    // When running as root, the browser is started with its sandbox turned off.
    if (::geteuid() == 0) args.push_back("--no-sandbox");
    args.push_back("about:blank");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(in[0]);
  ::close(out[1]);
  // The parent keeps the write end of the command pipe and the read end of the reply pipe; the
  // ends it does not use were closed above.
  m_toBrowser = in[1];
  m_fromBrowser = out[0];
  ::signal(SIGPIPE, SIG_IGN);

  // No session exists yet, so these two calls go to the browser itself; if creation fails, the
  // reply is kept in m_log.
  const std::string created = Call("Target.createTarget", R"({"url":"about:blank"})", false);
  const auto target = JsonString(created, "targetId");
  if (!target) {
    m_log = "no target: " + created;
    return;
  }
  const std::string attached =
      Call("Target.attachToTarget", R"({"targetId":")" + *target + R"(","flatten":true})", false);
  // With flatten set, later commands reach the page by adding a sessionId field; if no session id
  // comes back, m_session is left unchanged.
  if (const auto session = JsonString(attached, "sessionId")) m_session = *session;
}

// The pipes are closed before the browser gets SIGTERM, and waitpid then blocks until it has
// exited.
HeadlessBrowser::~HeadlessBrowser() {
  if (m_toBrowser >= 0) ::close(m_toBrowser);
  if (m_fromBrowser >= 0) ::close(m_fromBrowser);
  if (m_pid > 0) {
    ::kill(m_pid, SIGTERM);
    int status = 0;
    ::waitpid(m_pid, &status, 0);
  }
}

// Returns the next NUL-terminated message and keeps any extra bytes for the next call. Timeout,
// poll failure, end of file and read errors all return an empty string, the same as an empty
// message.
std::string HeadlessBrowser::ReadMessage(std::chrono::steady_clock::time_point deadline) {
  for (;;) {
    if (const std::size_t end = m_buffer.find('\0'); end != std::string::npos) {
      std::string message = m_buffer.substr(0, end);
      m_buffer.erase(0, end + 1);
      return message;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return {};
    pollfd fd{m_fromBrowser, POLLIN, 0};
    if (::poll(&fd, 1, static_cast<int>(left.count())) <= 0) return {};
    char chunk[65536];
    const ssize_t n = ::read(m_fromBrowser, chunk, sizeof chunk);
    if (n <= 0) return {};
    m_buffer.append(chunk, static_cast<std::size_t>(n));
  }
}

// params must be the text of a JSON object. Ids increase by one per call, and an empty string
// means the send failed or no reply came.
std::string HeadlessBrowser::Call(std::string_view method, std::string_view params,
                                  bool inSession) {
  if (m_toBrowser < 0) return {};
  const int id = m_nextId++;
  std::string message = "{\"id\":" + std::to_string(id) + ",\"method\":\"" + std::string(method) +
                        "\",\"params\":" + std::string(params);
  if (inSession) message += ",\"sessionId\":\"" + m_session + "\"";
  message += "}";
  message.push_back('\0');
  std::string_view rest = message;
  while (!rest.empty()) {
    const ssize_t n = ::write(m_toBrowser, rest.data(), rest.size());
    if (n <= 0) return {};
    rest.remove_prefix(static_cast<std::size_t>(n));
  }
  const std::string idField = "\"id\":" + std::to_string(id);
  const auto deadline = std::chrono::steady_clock::now() + kCallDeadline;
  for (;;) {
    std::string reply = ReadMessage(deadline);
    if (reply.empty()) return {};
    // Replies carry the id at the top level; events carry a method instead.
    const std::size_t at = reply.find(idField);
    // Events are skipped. The character after the id must end the number, so for id 1, a reply
    // with "id":12 is not taken.
    if (at != std::string::npos && reply.find("\"method\"") == std::string::npos) {
      const char after = reply[at + idField.size()];
      if (after == ',' || after == '}') return reply;
    }
  }
}

// Returns once the browser answers the command; it does not wait for the page to load, which
// WaitFor can do.
void HeadlessBrowser::Navigate(const std::string& url) {
  Call("Page.navigate", "{\"url\":" + JsonQuote(url) + "}");
}

// Sends keyDown with text when text is given, otherwise rawKeyDown, followed by keyUp with the
// same key, code and virtual key.
void HeadlessBrowser::Press(std::string_view key, std::string_view code, int virtualKey,
                            std::string_view text) {
  const std::string common = ",\"key\":" + JsonQuote(key) + ",\"code\":" + JsonQuote(code) +
                             ",\"windowsVirtualKeyCode\":" + std::to_string(virtualKey);
  const std::string typed = text.empty() ? "" : ",\"text\":" + JsonQuote(text);
  Call("Input.dispatchKeyEvent", "{\"type\":\"" +
                                     std::string(text.empty() ? "rawKeyDown" : "keyDown") + "\"" +
                                     common + typed + "}");
  Call("Input.dispatchKeyEvent", "{\"type\":\"keyUp\"" + common + "}");
}

void HeadlessBrowser::InsertText(std::string_view text) {
  Call("Input.insertText", "{\"text\":" + JsonQuote(text) + "}");
}

// Returns the raw JSON text after "value": a string comes back with its quotes and escapes still
// in place, while other values end at the next ',' or '}', so true gives "true".
std::string HeadlessBrowser::Evaluate(std::string_view expression) {
  const std::string reply = Call(
      "Runtime.evaluate", "{\"expression\":" + JsonQuote(expression) + ",\"returnByValue\":true}");
  const std::size_t at = reply.find("\"value\":");
  if (at == std::string::npos) return {};
  std::size_t end = at + 8;
  if (reply[end] == '"') return reply.substr(at + 8, reply.find("\"}", end) - at - 7);
  while (end < reply.size() && reply[end] != '}' && reply[end] != ',') ++end;
  return reply.substr(at + 8, end - at - 8);
}

// Returns a value only when the result's type is string, decoded from JSON escapes.
std::optional<std::string> HeadlessBrowser::EvaluateString(std::string_view expression) {
  const std::string reply = Call(
      "Runtime.evaluate", "{\"expression\":" + JsonQuote(expression) + ",\"returnByValue\":true}");
  if (reply.find("\"type\":\"string\"") == std::string::npos) return std::nullopt;
  return JsonString(reply, "value");
}

// The wrapper turns thrown errors into false and any result into a boolean. Each check is a full
// Evaluate, so one slow reply can run up to the call limit past the deadline.
bool HeadlessBrowser::WaitFor(std::string_view expression, std::chrono::milliseconds deadline) {
  const auto until = std::chrono::steady_clock::now() + deadline;
  const std::string guarded =
      "(function(){try{return !!(" + std::string(expression) + ");}catch(e){return false;}})()";
  while (std::chrono::steady_clock::now() < until) {
    if (Evaluate(guarded) == "true") return true;
    // The page is not there yet: ask again after the browser has had a turn.
    pollfd none{-1, 0, 0};
    ::poll(&none, 0, 50);
  }
  return false;
}

// Stops scripts from running in the attached page for the rest of the session.
void HeadlessBrowser::DisableScripts() {
  Call("Emulation.setScriptExecutionDisabled", R"({"value":true})");
}

// Presses and releases the left button at the same point; std::to_string writes the coordinates
// with six decimals.
void HeadlessBrowser::Click(double x, double y) {
  const std::string at = ",\"x\":" + std::to_string(x) + ",\"y\":" + std::to_string(y) +
                         ",\"button\":\"left\",\"clickCount\":1}";
  Call("Input.dispatchMouseEvent", "{\"type\":\"mousePressed\"" + at);
  Call("Input.dispatchMouseEvent", "{\"type\":\"mouseReleased\"" + at);
}

// Returns the PNG bytes, or an empty string if there is no reply or it lacks a data field.
std::string HeadlessBrowser::Screenshot() {
  const std::string reply = Call("Page.captureScreenshot", R"({"format":"png"})");
  const auto data = JsonString(reply, "data");
  return data ? Base64Decode(*data) : std::string();
}

}  // namespace brisca::test
