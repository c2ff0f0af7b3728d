/*
 * Sends settings-file writes to a zero-interval single-shot timer that flushes them after pending
 * events, and flushes anything left on destruction.
 */
#include "viewer/settings_flush.h"

#include "platform/profile_file.h"

namespace brisca {

SettingsFlush::SettingsFlush() {
  m_timer.setSingleShot(true);
  m_timer.setInterval(0);
  QObject::connect(&m_timer, &QTimer::timeout, [] { platform::FlushProfileWrites(); });
  // Starting an active single-shot timer restarts it, so several writes before the loop runs are
  // flushed together.
  platform::SetProfileWriteScheduler([this] { m_timer.start(); });
}

SettingsFlush::~SettingsFlush() {
  platform::SetProfileWriteScheduler(nullptr);
  platform::FlushProfileWrites();
}

}  // namespace brisca
