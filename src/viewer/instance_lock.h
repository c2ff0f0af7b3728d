#pragma once

#include <QLockFile>
#include <QString>
#include <memory>

namespace brisca {

// Marks the one running viewer: a lock file in the user's runtime folder
// ($XDG_RUNTIME_DIR, else the temporary folder), held while the process
// lives. A lock left by a process that no longer runs is taken over.
class InstanceLock {
 public:
  // True when this process now holds the lock (or already did).
  bool TryAcquire();
  static QString LockFilePath();

 private:
  std::unique_ptr<QLockFile> m_lock;
};

}  // namespace brisca
