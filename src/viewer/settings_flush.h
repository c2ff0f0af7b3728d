#pragma once

// What is on screen (the history, the page, the text size, the window) is
// written into the settings file just after the page is painted rather than
// before: while one of these lives, such writes wait in the profile engine
// (platform::SetProfileWriteScheduler) and a zero timer writes them once the
// posted paint is done, ahead of the next key press. Its end writes whatever
// still waits.

#include <QTimer>

namespace brisca {

class SettingsFlush {
 public:
  SettingsFlush();
  ~SettingsFlush();
  SettingsFlush(const SettingsFlush&) = delete;
  SettingsFlush& operator=(const SettingsFlush&) = delete;

 private:
  QTimer m_timer;
};

}  // namespace brisca
