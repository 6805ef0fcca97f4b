// A test-only Windows program: reads a shortcut (.lnk) through the shell's
// own IShellLink, as Explorer does, and prints what it holds, one NAME=VALUE
// line each (shortcut_info.h), in UTF-8:
//   shortcut_info FILE.lnk
// Ends with 0, or with 1 when the shortcut cannot be read.
#include <windows.h>

#include <objidl.h>
#include <shlobj.h>

#include <array>
#include <cstdio>
#include <string>

#include "shortcut_info.h"

namespace {

// Wide text in UTF-8, which the suites read on the Unix side.
std::string utf8(const wchar_t* text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 1) {
    return {};
  }
  std::string out(static_cast<std::size_t>(size - 1), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
  return out;
}

void print(const char* name, const wchar_t* value) {
  std::printf("%s=%s\n", name, utf8(value).c_str());
}

int fail(const char* what, HRESULT result) {
  std::fprintf(stderr, "%s failed: 0x%08lx\n", what, static_cast<unsigned long>(result));
  return 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) {
    std::fputs("usage: shortcut_info FILE.lnk\n", stderr);
    return 2;
  }
  HRESULT result = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  if (FAILED(result)) {
    return fail("CoInitializeEx", result);
  }
  IShellLinkW* link = nullptr;
  result = CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                            reinterpret_cast<void**>(&link));
  if (FAILED(result)) {
    return fail("CoCreateInstance(ShellLink)", result);
  }
  IPersistFile* file = nullptr;
  result = link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file));
  if (FAILED(result)) {
    return fail("QueryInterface(IPersistFile)", result);
  }
  result = file->Load(argv[1], STGM_READ);
  if (FAILED(result)) {
    return fail("IPersistFile::Load", result);
  }

  // Read as stored: no resolving, which might search for a moved target.
  std::array<wchar_t, 4 * MAX_PATH> buffer{};
  wchar_t* const text = buffer.data();
  const int size = static_cast<int>(buffer.size());
  if (FAILED(link->GetPath(text, size, nullptr, SLGP_RAWPATH))) {
    text[0] = L'\0';
  }
  print(shortcut_info::kTarget, text);
  if (FAILED(link->GetArguments(text, size))) {
    text[0] = L'\0';
  }
  print(shortcut_info::kArguments, text);
  if (FAILED(link->GetWorkingDirectory(text, size))) {
    text[0] = L'\0';
  }
  print(shortcut_info::kWorkingDirectory, text);
  int index = 0;
  if (FAILED(link->GetIconLocation(text, size, &index))) {
    text[0] = L'\0';
  }
  std::printf("%s=%s,%d\n", shortcut_info::kIcon, utf8(text).c_str(), index);
  if (FAILED(link->GetDescription(text, size))) {
    text[0] = L'\0';
  }
  print(shortcut_info::kDescription, text);
  file->Release();
  link->Release();
  CoUninitialize();
  return 0;
}
