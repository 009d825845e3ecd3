// Windows: the shortcut's and the window's property stores carry the application id. The
// window is the browser's (another process): its store is reached through the shell from
// here once the window exists, as the browser's own process id cannot be given ours.
#include <windows.h>
// clang-format off: the shell headers need windows.h first
#include <objbase.h>
#include <propidl.h>
#include <propsys.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shobjidl.h>
// clang-format on

#include <array>
#include <cstdio>
#include <string>

#include "taskbar_identity.h"
#include "wide_text.h"

namespace mavelo::platform::browser_app {

namespace {

// The shell's application-id keys (propkey.h), spelt out to need no GUID library.
constexpr GUID kAppUserModelKeys{
    0x9F4C2855, 0x9F79, 0x4B39, {0xA8, 0xD0, 0xE1, 0xD4, 0x2D, 0xE1, 0xD5, 0xF3}};
constexpr PROPERTYKEY kRelaunchCommand{kAppUserModelKeys, 2};
constexpr PROPERTYKEY kRelaunchIconResource{kAppUserModelKeys, 3};
constexpr PROPERTYKEY kRelaunchDisplayNameResource{kAppUserModelKeys, 4};
constexpr PROPERTYKEY kAppId{kAppUserModelKeys, 5};

// Releases a COM interface at the end of its scope.
template <typename T>
class ComPtr {
 public:
  ComPtr() = default;
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;
  ~ComPtr() {
    if (p_ != nullptr) p_->Release();
  }
  T* operator->() const { return p_; }
  T* get() const { return p_; }
  void** out() { return reinterpret_cast<void**>(&p_); }  // NOLINT: COM's out parameter

 private:
  T* p_ = nullptr;
};

// COM for this thread, for the scope's length.
class ComScope {
 public:
  ComScope() : ok_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
  ComScope(const ComScope&) = delete;
  ComScope& operator=(const ComScope&) = delete;
  ~ComScope() {
    if (ok_) CoUninitialize();
  }

 private:
  bool ok_;
};

// A text property value; the store copies it.
HRESULT set_text(IPropertyStore* store, const PROPERTYKEY& key, const std::wstring& text) {
  PROPVARIANT value;
  PropVariantInit(&value);
  value.vt = VT_LPWSTR;
  value.pwszVal = const_cast<wchar_t*>(text.c_str());  // NOLINT: read only by SetValue
  return store->SetValue(key, value);
}

std::wstring program_path() {
  std::array<wchar_t, 32768> buffer{};
  const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
  return {buffer.data(), n};
}

std::string hresult_text(const char* what, HRESULT hr) {
  std::array<char, 16> hex{};
  static_cast<void>(
      snprintf(hex.data(), hex.size(), "%08lX", static_cast<unsigned long>(hr)));  // NOLINT
  return std::string(what) + " (0x" + hex.data() + ")";
}

}  // namespace

std::vector<std::uintptr_t> top_level_windows(std::uint32_t process_id) {
  struct Search {
    DWORD process_id;
    std::vector<std::uintptr_t> found;
  } search{process_id, {}};
  EnumWindows(
      [](HWND window, LPARAM data) -> BOOL {
        auto* s = reinterpret_cast<Search*>(data);  // NOLINT: EnumWindows' context
        DWORD owner_process = 0;
        GetWindowThreadProcessId(window, &owner_process);
        // The browser's frame: visible, its own, owned by no other window (not a popup).
        if (owner_process == s->process_id && IsWindowVisible(window) != FALSE &&
            GetWindow(window, GW_OWNER) == nullptr) {
          s->found.push_back(reinterpret_cast<std::uintptr_t>(window));  // NOLINT
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));  // NOLINT: EnumWindows' context
  return search.found;
}

int mark_browser_windows(std::uint32_t process_id, const std::string& display_name) {
  const std::wstring program = program_path();
  const std::wstring command = L"\"" + program + L"\"";
  const std::wstring icon = program + L",-1";
  const std::wstring name = wide_from_utf8(display_name);
  const std::wstring id = wide_from_utf8(kAppUserModelId);
  const ComScope com;  // called from the thread reading the browser's pipe
  int marked = 0;
  for (const auto handle : top_level_windows(process_id)) {
    ComPtr<IPropertyStore> store;
    if (FAILED(SHGetPropertyStoreForWindow(reinterpret_cast<HWND>(handle),  // NOLINT
                                           IID_IPropertyStore, store.out()))) {
      continue;
    }
    // The relaunch keys count only once the id is set, hence the id last.
    if (SUCCEEDED(set_text(store.get(), kRelaunchCommand, command)) &&
        SUCCEEDED(set_text(store.get(), kRelaunchDisplayNameResource, name)) &&
        SUCCEEDED(set_text(store.get(), kRelaunchIconResource, icon)) &&
        SUCCEEDED(set_text(store.get(), kAppId, id))) {
      ++marked;
    }
  }
  return marked;
}

std::string mark_start_menu_shortcut(const std::filesystem::path& shortcut) {
  const ComScope com;
  ComPtr<IShellLinkW> link;
  HRESULT hr =
      CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, link.out());
  if (FAILED(hr)) return hresult_text("raccourci : service indisponible", hr);
  ComPtr<IPersistFile> file;
  if (FAILED(hr = link->QueryInterface(IID_IPersistFile, file.out()))) {
    return hresult_text("raccourci : service indisponible", hr);
  }
  if (FAILED(hr = file->Load(shortcut.c_str(), STGM_READWRITE))) {
    return hresult_text("raccourci illisible", hr);
  }
  ComPtr<IPropertyStore> store;
  if (FAILED(hr = link->QueryInterface(IID_IPropertyStore, store.out())) ||
      FAILED(hr = set_text(store.get(), kAppId, wide_from_utf8(kAppUserModelId))) ||
      FAILED(hr = store->Commit())) {
    return hresult_text("raccourci : identité non enregistrée", hr);
  }
  if (FAILED(hr = file->Save(shortcut.c_str(), TRUE))) {
    return hresult_text("raccourci non enregistré", hr);
  }
  return {};
}

std::string shortcut_app_id(const std::filesystem::path& shortcut) {
  const ComScope com;
  ComPtr<IShellLinkW> link;
  ComPtr<IPersistFile> file;
  ComPtr<IPropertyStore> store;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                              link.out())) ||
      FAILED(link->QueryInterface(IID_IPersistFile, file.out())) ||
      FAILED(file->Load(shortcut.c_str(), STGM_READ)) ||
      FAILED(link->QueryInterface(IID_IPropertyStore, store.out()))) {
    return {};
  }
  PROPVARIANT value;
  PropVariantInit(&value);
  std::string id;
  if (SUCCEEDED(store->GetValue(kAppId, &value)) && value.vt == VT_LPWSTR &&
      value.pwszVal != nullptr) {
    id = utf8_from_wide(value.pwszVal);
  }
  PropVariantClear(&value);
  return id;
}

std::filesystem::path start_menu_shortcut(const std::string& product_name) {
  PWSTR folder = nullptr;
  std::filesystem::path shortcut;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Programs, 0, nullptr, &folder))) {
    shortcut = std::filesystem::path(folder) / (wide_from_utf8(product_name) + L".lnk");
  }
  CoTaskMemFree(folder);
  return shortcut;
}

}  // namespace mavelo::platform::browser_app
