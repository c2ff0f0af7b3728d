#include "platform/message_port.h"
