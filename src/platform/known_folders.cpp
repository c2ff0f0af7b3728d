#include "platform/known_folders.h"
