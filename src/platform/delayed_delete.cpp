#include "platform/delayed_delete.h"
