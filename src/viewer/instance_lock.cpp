#include "viewer/instance_lock.h"

#include <QDir>
#include <cstdlib>

namespace brisca {

QString InstanceLock::LockFilePath() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  const QString folder =
      runtime != nullptr && *runtime != '\0' ? QString::fromLocal8Bit(runtime) : QDir::tempPath();
  return QDir(folder).filePath(QStringLiteral("Brisca.lock"));
}

bool InstanceLock::TryAcquire() {
  if (m_lock && m_lock->isLocked()) return true;
  m_lock = std::make_unique<QLockFile>(LockFilePath());
  // Only a dead owner frees the lock, never its age.
  m_lock->setStaleLockTime(0);
  return m_lock->tryLock(0);
}

}  // namespace brisca
