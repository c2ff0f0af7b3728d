/*
 * Sends every quit request to an optional handler that tests can set, and otherwise makes the Qt
 * event loop return the given status.
 */
#include "viewer/quit_request.h"

#include <QCoreApplication>

namespace brisca {
namespace {

std::function<void(int)>& QuitHandler() {
  static std::function<void(int)> handler;
  return handler;
}

}  // namespace

void RequestQuit(int status) {
  if (QuitHandler()) {
    QuitHandler()(status);
    return;
  }
  QCoreApplication::exit(status);
}

void SetQuitHandlerForTesting(std::function<void(int)> handler) {
  QuitHandler() = std::move(handler);
}

}  // namespace brisca
