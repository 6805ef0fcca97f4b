// A test-only Windows program: waits for a page of an installer's dialog,
// the top-level window titled TITLE that shows a control whose text is
// MARK, prints the text of each control it shows, one a line in UTF-8, saves
// the page as the screen shows it to SHOT (a BMP file), and then, when
// BUTTON is given, presses the button of that text as a click would.
//   installer_dialog TITLE MARK SHOT [BUTTON]
// Ends with 0; 1 when no such page appears within a minute; 3 when it went
// before it was drawn, its texts printed but no picture saved. The page is
// looked for every 10 ms, so a page that is up for a moment (the progress
// page of a small install) is still caught, and read.
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kWaitSteps = 6000;
constexpr DWORD kStepMilliseconds = 10;

std::wstring text_of(HWND window) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  const int length = GetWindowTextW(window, text.data(), static_cast<int>(text.size()));
  text.resize(static_cast<std::size_t>(length > 0 ? length : 0));
  return text;
}

std::string utf8(const std::wstring& text) {
  std::string out(text.size() * 4, '\0');
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                        out.data(), static_cast<int>(out.size()), nullptr, nullptr);
  out.resize(static_cast<std::size_t>(bytes > 0 ? bytes : 0));
  return out;
}

// The controls a page shows, in the order the dialog made them.
BOOL CALLBACK add_shown(HWND child, LPARAM controls) {
  if (IsWindowVisible(child) != FALSE) {
    // EnumChildWindows hands back the pointer it was given, as an LPARAM.
    // NOLINTNEXTLINE(performance-no-int-to-ptr)
    reinterpret_cast<std::vector<HWND>*>(controls)->push_back(child);
  }
  return TRUE;
}

std::vector<HWND> shown_controls(HWND page) {
  std::vector<HWND> controls;
  EnumChildWindows(page, add_shown, reinterpret_cast<LPARAM>(&controls));
  return controls;
}

HWND shown_control(HWND page, const std::wstring& text) {
  for (HWND control : shown_controls(page)) {
    if (text_of(control) == text) {
      return control;
    }
  }
  return nullptr;
}

struct PageQuery {
  const wchar_t* title;
  const wchar_t* mark;
  HWND found;
};

BOOL CALLBACK find_page(HWND window, LPARAM query_address) {
  // NOLINTNEXTLINE(performance-no-int-to-ptr)
  auto* query = reinterpret_cast<PageQuery*>(query_address);
  if (IsWindowVisible(window) != FALSE && text_of(window) == query->title &&
      shown_control(window, query->mark) != nullptr) {
    query->found = window;
    return FALSE;
  }
  return TRUE;
}

HWND wait_for_page(const wchar_t* title, const wchar_t* mark) {
  for (int step = 0; step < kWaitSteps; ++step) {
    PageQuery query{title, mark, nullptr};
    EnumWindows(find_page, reinterpret_cast<LPARAM>(&query));
    if (query.found != nullptr) {
      return query.found;
    }
    Sleep(kStepMilliseconds);
  }
  return nullptr;
}

struct Shot {
  BITMAPINFOHEADER info{};
  std::vector<char> pixels;
};

// A rectangle of the screen, as 24-bit pixels.
Shot take_shot(const RECT& area) {
  const int width = area.right - area.left;
  const int height = area.bottom - area.top;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
  HGDIOBJ previous = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, width, height, screen, area.left, area.top, SRCCOPY);
  SelectObject(memory, previous);

  Shot shot;
  BITMAPINFOHEADER& info = shot.info;
  info.biSize = sizeof info;
  info.biWidth = width;
  info.biHeight = height;
  info.biPlanes = 1;
  info.biBitCount = 24;
  info.biCompression = BI_RGB;
  const DWORD row = (static_cast<DWORD>(width) * 3 + 3) & ~3U;
  shot.pixels.resize(static_cast<std::size_t>(row) * static_cast<std::size_t>(height));
  GetDIBits(memory, bitmap, 0, static_cast<UINT>(height), shot.pixels.data(),
            reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return shot;
}

// The page with its frame, or its inside alone.
RECT window_area(HWND page) {
  RECT area{};
  GetWindowRect(page, &area);
  return area;
}

RECT inside_area(HWND page) {
  RECT area{};
  GetClientRect(page, &area);
  MapWindowPoints(page, nullptr, reinterpret_cast<POINT*>(&area), 2);
  return area;
}

// A page just shown may not be drawn yet: the inside of a drawn one has
// text, so more colours than its background's.
bool drawn(const Shot& shot) {
  std::vector<std::uint32_t> colours;
  const auto byte = [&shot](std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(shot.pixels[at]));
  };
  for (std::size_t at = 0; at + 2 < shot.pixels.size() && colours.size() < 3; at += 3) {
    const std::uint32_t colour = byte(at) | byte(at + 1) << 8U | byte(at + 2) << 16U;
    if (std::find(colours.begin(), colours.end(), colour) == colours.end()) {
      colours.push_back(colour);
    }
  }
  return colours.size() >= 3;
}

enum class Saved { kDrawn, kGoneFirst, kNotWritten };

// The page as the screen shows it once drawn, its controls one by one, and
// then still for a tenth of a second (or as it last was, when it goes
// first), as a 24-bit BMP. A shot counts only if the page was still up once
// it was taken: else it may show the next page.
Saved save_shot(HWND page, const wchar_t* path) {
  constexpr int kStillSteps = 10;
  bool shown = false;
  for (int step = 0; step < kWaitSteps && !shown; ++step) {
    shown = drawn(take_shot(inside_area(page)));
    if (IsWindowVisible(page) == FALSE) {
      return Saved::kGoneFirst;
    }
    if (!shown) {
      Sleep(kStepMilliseconds);
    }
  }
  Shot shot = take_shot(window_area(page));
  if (IsWindowVisible(page) == FALSE) {
    return Saved::kGoneFirst;
  }
  for (int still = 0, step = 0; still < kStillSteps && step < kWaitSteps; ++step) {
    Sleep(kStepMilliseconds);
    Shot next = take_shot(window_area(page));
    if (IsWindowVisible(page) == FALSE) {
      break;
    }
    still = next.pixels == shot.pixels ? still + 1 : 0;
    shot = std::move(next);
  }
  const BITMAPINFOHEADER& info = shot.info;
  const std::vector<char>& pixels = shot.pixels;

  BITMAPFILEHEADER header{};
  header.bfType = 0x4D42;  // "BM"
  header.bfOffBits = sizeof header + sizeof info;
  header.bfSize = header.bfOffBits + static_cast<DWORD>(pixels.size());
  FILE* file = _wfopen(path, L"wb");
  if (file == nullptr) {
    return Saved::kNotWritten;
  }
  const bool written = std::fwrite(&header, sizeof header, 1, file) == 1 &&
                       std::fwrite(&info, sizeof info, 1, file) == 1 &&
                       std::fwrite(pixels.data(), 1, pixels.size(), file) == pixels.size();
  return std::fclose(file) == 0 && written ? Saved::kDrawn : Saved::kNotWritten;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 4 && argc != 5) {
    std::fputs("usage: installer_dialog TITLE MARK SHOT [BUTTON]\n", stderr);
    return 2;
  }
  HWND page = wait_for_page(argv[1], argv[2]);
  if (page == nullptr) {
    std::fputs("no such page\n", stderr);
    return 1;
  }
  _setmode(_fileno(stdout), _O_BINARY);
  for (HWND control : shown_controls(page)) {
    const std::string text = utf8(text_of(control));
    if (!text.empty()) {
      std::printf("%s\n", text.c_str());
    }
  }
  std::fflush(stdout);
  switch (save_shot(page, argv[3])) {
    case Saved::kDrawn:
      break;
    case Saved::kGoneFirst:
      std::fputs("the page went before it was drawn\n", stderr);
      return 3;
    case Saved::kNotWritten:
      std::fputs("the page could not be saved\n", stderr);
      return 1;
  }
  if (argc == 5) {
    HWND button = shown_control(page, argv[4]);
    if (button == nullptr) {
      std::fputs("no such button\n", stderr);
      return 1;
    }
    // What a click on the button sends the dialog.
    PostMessageW(page, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(button), BN_CLICKED),
                 reinterpret_cast<LPARAM>(button));
  }
  return 0;
}
