/*
 * Hands the command line to CTavoloApp and exits with its Run result.
 */
#include "viewer/tavolo_app.h"

int main(int argc, char** argv) {
  brisca::CTavoloApp app(argc, argv);
  return app.Run();
}
