// The taskbar identity on Windows: the installer's shortcut takes the application id and
// keeps its target, and the windows looked for are a process's own frames only.
#include <windows.h>
// clang-format off: the shell headers need windows.h first
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>
// clang-format on

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <string>

#include "taskbar_identity.h"

namespace mavelo::platform::browser_app {
namespace {

// Wine writes no shell-link properties into the file: what is read back there is empty.
bool under_wine() {
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

class TaskbarIdentity : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    // Each test process gets its own folder, named after its process id, so runs in parallel do
    // not share or delete each other's shortcuts.
    folder_ = std::filesystem::temp_directory_path() /
              ("identite-barre-" + std::to_string(GetCurrentProcessId()));
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override {
    std::error_code ec;
    // The error_code overload keeps TearDown from throwing when the folder is already gone or
    // cannot be removed, so CoUninitialize still runs and balances SetUp.
    std::filesystem::remove_all(folder_, ec);
    CoUninitialize();
  }

  // A shortcut as the installer makes it: the program, no argument.
  std::filesystem::path make_shortcut(const std::wstring& target) {
    // The accented, space-filled name makes the shortcut go through wide-character paths, as an
    // installer's product name would.
    const auto path = folder_ / L"MAVELO Civora Pro é.lnk";
    IShellLinkW* link = nullptr;
    EXPECT_TRUE(SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER,
                                           IID_IShellLinkW, reinterpret_cast<void**>(&link))));
    // Only a target is set, with no arguments, as the installer's own shortcut has.
    link->SetPath(target.c_str());
    IPersistFile* file = nullptr;
    EXPECT_TRUE(SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))));
    EXPECT_TRUE(SUCCEEDED(file->Save(path.c_str(), TRUE)));
    file->Release();
    link->Release();
    return path;
  }

  static std::wstring shortcut_target(const std::filesystem::path& path) {
    IShellLinkW* link = nullptr;
    IPersistFile* file = nullptr;
    // The buffer starts zeroed, so if creating, querying or loading fails, the returned target is
    // the empty string.
    std::array<wchar_t, MAX_PATH> target{};
    if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                   reinterpret_cast<void**>(&link))) &&
        SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))) &&
        SUCCEEDED(file->Load(path.c_str(), STGM_READ))) {
      // SLGP_RAWPATH returns the path as stored, with no expansion of environment strings, so it
      // can be compared with the string that was saved.
      link->GetPath(target.data(), static_cast<int>(target.size()), nullptr, SLGP_RAWPATH);
    }
    if (file != nullptr) file->Release();
    if (link != nullptr) link->Release();
    return target.data();
  }

  std::filesystem::path folder_;
};

TEST_F(TaskbarIdentity, TheShortcutTakesTheIdAndKeepsItsTarget) {
  const std::wstring program = L"C:\\Programmes\\MAVELO Civora Pro\\mavelo-civora.exe";
  const auto shortcut = make_shortcut(program);
  // Before marking, the shortcut has no application id; mark_start_menu_shortcut returns an empty
  // string on success and error text otherwise.
  EXPECT_EQ(shortcut_app_id(shortcut), "");
  EXPECT_EQ(mark_start_menu_shortcut(shortcut), "");
  EXPECT_EQ(shortcut_target(shortcut), program);
  // The checks above also hold under wine; only the reading back of the stored id needs a real
  // shell.
  if (under_wine()) GTEST_SKIP() << "wine keeps no shortcut properties";
  EXPECT_EQ(shortcut_app_id(shortcut), kAppUserModelId);
  // Marked again (a reinstall), it is unchanged.
  EXPECT_EQ(mark_start_menu_shortcut(shortcut), "");
  EXPECT_EQ(shortcut_app_id(shortcut), kAppUserModelId);
}

TEST_F(TaskbarIdentity, AMissingShortcutIsAnError) {
  EXPECT_NE(mark_start_menu_shortcut(folder_ / L"absent.lnk"), "");
}

TEST(StartMenuShortcut, NamedAfterTheProductInTheUsersProgramsFolder) {
  const auto shortcut = start_menu_shortcut("MAVELO Civora Pro");
  EXPECT_EQ(shortcut.filename(), L"MAVELO Civora Pro.lnk");
  EXPECT_EQ(shortcut.parent_path().filename(), L"Programs");
}

TEST(TopLevelWindows, OnlyTheProcesssVisibleUnownedFrames) {
  const auto make = [](DWORD style, HWND owner) {
    return CreateWindowExW(0, L"STATIC", L"MAVELO Civora Pro", style, 0, 0, 200, 100, owner,
                           nullptr, GetModuleHandleW(nullptr), nullptr);
  };
  // Only the visible unowned frame should be listed; the hidden one and the popup owned by the
  // frame should not.
  HWND frame = make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr);
  HWND hidden = make(WS_OVERLAPPEDWINDOW, nullptr);
  HWND popup = make(WS_POPUP | WS_VISIBLE, frame);
  // With no display the first window cannot be created, so the test cannot check anything.
  if (frame == nullptr) GTEST_SKIP() << "no display to open windows on";
  // top_level_windows returns handles as integers, so each HWND is converted the same way before
  // the search.
  const auto as_id = [](HWND w) { return reinterpret_cast<std::uintptr_t>(w); };
  const auto mine = top_level_windows(GetCurrentProcessId());
  EXPECT_NE(std::find(mine.begin(), mine.end(), as_id(frame)), mine.end());
  EXPECT_EQ(std::find(mine.begin(), mine.end(), as_id(hidden)), mine.end());
  EXPECT_EQ(std::find(mine.begin(), mine.end(), as_id(popup)), mine.end());
  // Adding 4 gives an id other than this process's own, and that id should not list this process's
  // frame.
  const auto others = top_level_windows(GetCurrentProcessId() + 4);
  EXPECT_EQ(std::find(others.begin(), others.end(), as_id(frame)), others.end());
  // The owned popup goes first, because destroying its owner frame would destroy it too and leave
  // a stale handle.
  DestroyWindow(popup);
  DestroyWindow(hidden);
  DestroyWindow(frame);
}

}  // namespace
}  // namespace mavelo::platform::browser_app
