#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/message_port.h"
#include "setup/setup_file.h"
#include "support/temp_dir.h"
#include "support/test_text.h"

namespace brisca::setup::test {

namespace fs = std::filesystem;

// A temporary home with a setup folder "src/" that holds a `setup` program,
// its setup file and the files the setup file lists.
class SetupFixture : public ::testing::Test {
 protected:
  // The setup file of tests/setup/data/<name>, with every file it lists.
  SetupContext LoadFixture(const std::string& name = "sample.INF") {
    tmp.WriteFile(Source() / "setup.INF",
                  brisca::test::ReadFile(brisca::test::FixtureFile("setup", name)));
    for (const char* file : {"setup", "brisca", "readme.txt", "helper.dll", "win.ini", "viewer"}) {
      tmp.WriteFile(Source() / file, std::string("content of ") + file);
    }
    tmp.WriteFile(Source() / "data/表紙.txt", "book");
    // The programs are programs: their launchers start them, where a
    // document's launcher opens it.
    for (const char* program : {"setup", "brisca", "viewer"}) {
      fs::permissions(Source() / program, fs::perms::owner_exec, fs::perm_options::add);
    }
    return Load();
  }

  // A setup file given as UTF-8 text, written as CP932 with CR LF.
  SetupContext LoadText(const std::string& utf8);

  SetupContext Load() {
    SetupContext ctx = MakeContext((Source() / "setup").string());
    ctx.freeSpace = [](const std::string&) { return std::uint64_t{1} << 40; };
    EXPECT_TRUE(ReadSetupFile(ctx));
    return ctx;
  }

  fs::path Source() const { return tmp.path() / "src"; }
  fs::path Home() const { return tmp.path() / "home"; }

  std::vector<std::string> MessageTexts() const {
    std::vector<std::string> texts;
    for (const auto& m : ui.messages) texts.push_back(m.text);
    return texts;
  }

  brisca::test::TempDir tmp;
  platform::RecordingUiPort ui;
};

// Polls `done` until it holds; false when it still does not after `limit`.
template <typename Condition>
bool WaitFor(Condition done, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// Every file below `folder` as relative paths, sorted; links shown as "name@".
std::vector<std::string> ListTree(const fs::path& folder);

}  // namespace brisca::setup::test
