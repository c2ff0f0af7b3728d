#pragma once

// Owned by the installer work; filled in there.
