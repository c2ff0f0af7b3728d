#pragma once

// A per-user stand-in for the Windows registry: one REGEDIT4-format text file
// per root (HKEY_LOCAL_MACHINE.reg, HKEY_CURRENT_USER.reg,
// HKEY_CLASSES_ROOT.reg) in $XDG_CONFIG_HOME/brisca/registry/, or in
// $BRISCA_REGISTRY_DIR when that is set. Key paths use "\" as on Windows and
// are compared without regard to ASCII letter case; values keep their names
// and types. Names and string data are CP932 bytes. Every change rewrites the
// root's file atomically.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brisca::platform {

enum class RegRoot { LocalMachine, CurrentUser, ClassesRoot };

// The folder that holds the root files.
std::filesystem::path RegistryDir();

bool RegKeyExists(RegRoot root, std::string_view keyPath);
// Creates the key and its parents; true when it exists afterwards.
bool RegCreateKey(RegRoot root, std::string_view keyPath);
// Deletes a key with all its subkeys and values; true when it no longer exists.
bool RegDeleteKey(RegRoot root, std::string_view keyPath);
bool RegDeleteValue(RegRoot root, std::string_view keyPath, std::string_view valueName);

// Each write creates the key when it does not exist; false on any failure, and
// when the key path would not read back as the same key (a line break, a level
// ending in a lone CP932 lead byte): nothing is written then.
bool RegWriteDword(RegRoot root, std::string_view keyPath, std::string_view valueName,
                   std::uint32_t value);
bool RegWriteString(RegRoot root, std::string_view keyPath, std::string_view valueName,
                    std::string_view value);

std::optional<std::uint32_t> RegReadDword(RegRoot root, std::string_view keyPath,
                                          std::string_view valueName);
// Deletes the file of every root that holds no value in any key (keys without
// values are what deleting the last value leaves behind).
void RegRemoveEmptyRoots();

std::optional<std::string> RegReadString(RegRoot root, std::string_view keyPath,
                                         std::string_view valueName);

}  // namespace brisca::platform
