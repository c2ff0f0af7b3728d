#pragma once

// A headless Chromium driven over its DevTools pipe: load a page, press keys,
// type, read values back and take a screenshot, each waited for with a
// deadline.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace brisca::test {

class HeadlessBrowser {
 public:
  // Starts `program` with a fresh profile under `profile`.
  HeadlessBrowser(const std::filesystem::path& program, const std::filesystem::path& profile);
  ~HeadlessBrowser();
  HeadlessBrowser(const HeadlessBrowser&) = delete;
  HeadlessBrowser& operator=(const HeadlessBrowser&) = delete;

  // True once a page is attached and ready for commands.
  bool Ready() const { return !m_session.empty(); }
  const std::string& Log() const { return m_log; }

  void Navigate(const std::string& url);
  // A key as a keyboard sends it: `key` as KeyboardEvent.key, `text` what it types.
  void Press(std::string_view key, std::string_view code, int virtualKey, std::string_view text);
  void InsertText(std::string_view text);
  // The value of a JavaScript expression as JSON text ("true", "\"p-1.html\"").
  std::string Evaluate(std::string_view expression);
  // The value of a string expression; nullopt when it is not a string.
  std::optional<std::string> EvaluateString(std::string_view expression);
  // Waits until the expression is true; false when the deadline passes.
  bool WaitFor(std::string_view expression,
               std::chrono::milliseconds deadline = std::chrono::seconds(20));
  // The page as PNG bytes.
  std::string Screenshot();
  // Turns the pages' own scripts off (DevTools still evaluates).
  void DisableScripts();
  // A left click at a point of the page.
  void Click(double x, double y);

 private:
  // Sends a command and returns its whole reply (empty on a timeout).
  std::string Call(std::string_view method, std::string_view params, bool inSession = true);
  std::string ReadMessage(std::chrono::steady_clock::time_point deadline);

  pid_t m_pid = -1;
  int m_toBrowser = -1;
  int m_fromBrowser = -1;
  int m_nextId = 1000;
  std::string m_session;
  std::string m_buffer;
  std::string m_log;
};

// JSON helpers for the replies.
std::string JsonQuote(std::string_view utf8);
// The string value that follows `"key":` in `json`, unescaped; nullopt if none.
std::optional<std::string> JsonString(std::string_view json, std::string_view key);
std::string Base64Decode(std::string_view text);

}  // namespace brisca::test
