#include "platform/desktop_entry.h"
