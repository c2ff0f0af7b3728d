#include "viewer/instance_lock.h"

#include <unistd.h>

#include <QDir>
#include <cstdlib>

namespace brisca {

QString InstanceLock::LockFilePath() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && *runtime != '\0') {
    return QDir(QString::fromLocal8Bit(runtime)).filePath(QStringLiteral("Brisca.lock"));
  }
  // The temporary folder is shared by every user; each has a lock of its own
  // there, so one user's viewer never keeps another's from starting.
  return QDir(QDir::tempPath())
      .filePath(QStringLiteral("Brisca-%1.lock").arg(static_cast<qulonglong>(getuid())));
}

bool InstanceLock::TryAcquire() {
  if (m_lock && m_lock->isLocked()) return true;
  m_lock = std::make_unique<QLockFile>(LockFilePath());
  // Only a dead owner frees the lock, never its age.
  m_lock->setStaleLockTime(0);
  return m_lock->tryLock(0);
}

}  // namespace brisca
