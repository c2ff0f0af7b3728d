#pragma once

// The working half of an installation: the copy steps, the shortcuts and the
// uninstall entry, and what Finish starts.

#include <string>

#include "setup/setup_file.h"

namespace brisca::setup {

// Copies one resolved entry from the setup folder: creates the destination's
// folders below its base level by level, replaces an existing file (a link of
// that name is replaced, never written through) and leaves the copy writable.
// A kept entry whose destination already exists is left as it is and counts
// as copied.
// Failures are reported; false when the entry was not copied.
bool CopyInstallEntry(const SetupContext& ctx, const InstallEntry& entry);

enum class ShortcutKind { Programs = 0, Desktop = 1, Startup = 2 };

// The folder of a kind of shortcut (applications, desktop, autostart).
std::string ShortcutFolder(ShortcutKind kind);

// Creates or removes the shortcuts of one kind: for the programs folder with
// group entries a folder named after the title holding one launcher per entry,
// otherwise one launcher named after the title that starts entry 1. The
// programs folder also gets the launcher "<title>のアンインストール" that runs
// the installed `setup /r`. A target that is not a program opens through the
// desktop's opener; a target that is missing gets no launcher. Nothing is
// reported (the log names each launcher); a title that is no plain file name
// makes no shortcut.
void UpdateShortcuts(const SetupContext& ctx, ShortcutKind kind, bool remove);

// The uninstall entry: DisplayName = title, UninstallString = the installed
// setup program, quoted, followed by " /r". Written only when the installed
// `setup` and its setup file are there; nothing is reported.
void WriteUninstallEntry(const SetupContext& ctx);

// The copy sequence, one step at a time: StepCount() = N + 4 steps. Step 0
// creates the install folder, steps 1 ... N+2 copy entries -1, 0, 1 ... N,
// the last one makes the chosen shortcuts and the uninstall entry.
// RunCopyStep returns how many files the step could not copy (0 or 1).
int CopyStepCount(const SetupContext& ctx);
int RunCopyStep(const SetupContext& ctx, int step);

// After Finish: starts entry 1 in the install folder without arguments, then
// opens Install/Open (relative to the install folder) when it is set.
void FinishInstall(const SetupContext& ctx);

}  // namespace brisca::setup
