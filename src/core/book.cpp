#include "core/book.h"
