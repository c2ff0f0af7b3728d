#pragma once

// Creating folders level by level and the checks of the install folder that
// the user typed. Messages go through the message port.

#include <string>
#include <string_view>

#include "setup/setup_file.h"

namespace brisca::setup {

// `path` ends in "/". The root succeeds at once; an existing folder succeeds;
// anything else of that name, or a folder that cannot be made, is reported and
// fails.
bool CreateFolderLevel(const std::string& path);
// Every level of an absolute path in turn; a relative path is one level.
bool CreateFolderPath(const std::string& path);

inline constexpr std::uint64_t kLowSpaceTenth = 10485760;  // a tenth of 100 MiB

// True when a file can be made (and removed again) in the existing `folder`.
bool CanWriteInto(const std::string& folder);

inline constexpr std::string_view kNotWritable =
    " - このフォルダには書き込みができないため、インストールできません。"
    "別のフォルダを指定するか、書き込みの権限があるユーザーで実行してください。";

// The folder page's check of a typed folder: completes it (trailing "/", the
// folder name appended unless the text holds it; a leading "~" is the home
// folder), refuses the root, the home folder and relative paths, makes sure
// the folder can be created (leaving nothing behind) or, when it exists,
// written into, and asks when less than 100 MiB are free. On success
// ctx.installFolder holds the accepted folder; on refusal it is unchanged.
bool CheckInstallFolder(SetupContext& ctx, const std::string& typed);

// True for folders the removal must never walk: the root, the home folder,
// the install base, the drive root and the Windows and system folders.
bool IsProtectedFolder(const std::string& folder);

}  // namespace brisca::setup
