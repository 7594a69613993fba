// The Win32 window backend.
//
// Implemented (platform/backend.h), in the same rows for every backend:
// [x] picture      an 8-bit device-independent bitmap with the 16 colours,
//                  stretched by the system; a key paints only the rectangles it
//                  changed
// [x] raster       the shared array of colour indices
// [x] keys         the key and character messages (win32_keyboard.cpp)
// [x] clicks       left clicks
// [x] waiting      ReadInput in the message loop (win32_events.cpp)
// [x] load's wait  for a save still being written or held by the game
//                  (win32_watch.cpp)
// [x] watching     a thread on the folders on the way of each watched file
//                  (win32_watch.cpp)
// [x] files        Win32, DOS names in any letter case (win32_files.cpp)
// [x] folders      Win32 wide paths (win32_folders.cpp)
// [x] restart      WM_DROPFILES, or a folder chosen with Ctrl+O (win32_events.cpp,
//                  win32_folder_chooser.cpp)
// [x] report told  in the title (platform/window/window_title.cpp)
// [x] save told    in the title (platform/window/window_title.cpp)
// [x] screenshot   PrintScreen or Ctrl+F5 into Pictures (win32_screenshot.cpp)
// [x] full screen  Alt+Enter, a borderless window over the monitor
// [x] kept folder  the game folder kept between runs, in %APPDATA%\TALMERK
//                  (platform/window/kept_folder.cpp)
//
// This file: the window, scaled by the largest whole factor that fits, with
// square pixels, centred on black; full screen; the title; the settings
// folder.
#include <windows.h>
#include <shlobj.h>

#include <algorithm>
#include <cstring>

#include "platform/backend.h"
#include "platform/shared/fitting.h"
#include "platform/backend.h"
#include "platform/window/kept_folder.h"
#include "platform/pc_keys.h"
#include "platform/window/screen_changes.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/win32_backend.h"
#include "platform/win32/win32_window.h"

namespace {

constexpr DWORD kWindowedStyle = WS_OVERLAPPEDWINDOW;
constexpr wchar_t kClassName[] = L"TALMERK";
// The known folder of the user's roaming application data.
constexpr GUID kRoamingAppDataFolder = {0x3EB685DB, 0x65F9, 0x4CF6, {0xA0, 0x3A, 0xE3, 0xEF, 0x65, 0x72, 0x9F, 0x3D}};
// The longest title: a folder as long as Windows takes, and a notice.
constexpr std::size_t kTitleRoom = kFolderCapacity + 1024;

HWND window;
bool painted;  // the first paint shows the window whole
bool fullscreen;
WINDOWPLACEMENT windowed;

struct Bitmap {
  BITMAPINFOHEADER header;
  RGBQUAD colours[16];
} bitmap;

// The outer size of a window whose inside is width by height, frame and
// title bar at the window's own DPI included.
SIZE OuterSize(int width, int height) {
  RECT rect{0, 0, width, height};
  AdjustWindowRectExForDpi(&rect, kWindowedStyle, FALSE, 0, GetDpiForWindow(window));
  return {rect.right - rect.left, rect.bottom - rect.top};
}

// The largest whole multiple of the screen whose window fits the work area
// of the monitor it is on, centred there.
void FitWorkArea() {
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  if (!GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), &monitor)) return;
  const RECT& area = monitor.rcWork;
  const SIZE least = OuterSize(kScreenWidth, kScreenHeight);
  const int scale = FirstWindowScale(area.right - area.left, area.bottom - area.top, least.cx - kScreenWidth,
                                     least.cy - kScreenHeight);
  const SIZE size = OuterSize(kScreenWidth * scale, kScreenHeight * scale);
  SetWindowPos(window, nullptr, area.left + std::max(0L, (area.right - area.left - size.cx) / 2),
               area.top + std::max(0L, (area.bottom - area.top - size.cy) / 2), size.cx, size.cy,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

PictureRect ClientPicture() {
  RECT client;
  GetClientRect(window, &client);
  return PictureIn(client.right, client.bottom);
}

// An area of the framebuffer into the window: its rows as a bitmap of their
// own, so that the source rectangle's rows need no counting from the bottom.
void PaintArea(HDC dc, const PictureRect& picture, const ScreenArea& area) {
  bitmap.header.biHeight = -area.height;
  const int scale = picture.scale;
  StretchDIBits(dc, picture.x + area.x * scale, picture.y + area.y * scale, area.width * scale, area.height * scale,
                area.x, 0, area.width, area.height, ScreenPixels() + area.y * kScreenWidth,
                reinterpret_cast<const BITMAPINFO*>(&bitmap), DIB_RGB_COLORS, SRCCOPY);
}

// The whole window: the picture and the black border around it.
void Paint(HDC dc) {
  RECT client;
  GetClientRect(window, &client);
  const int width = client.right, height = client.bottom;
  const PictureRect picture = PictureIn(width, height);
  const int left = picture.x, top = picture.y;
  const int right = left + picture.width, bottom = top + picture.height;
  // The border only: painting the picture's place black first would flicker.
  const HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  const RECT border[] = {{0, 0, width, top}, {0, bottom, width, height}, {0, top, left, bottom},
                         {right, top, width, bottom}};
  for (const RECT& part : border)
    if (part.right > part.left && part.bottom > part.top) FillRect(dc, &part, black);
  for (const ScreenArea& area : TakeScreenChanges(true)) PaintArea(dc, picture, area);
}

// Window pixel to screen pixel through the scale and the border; false on
// the border.
bool ScreenPoint(int x, int y, int& screenX, int& screenY) {
  return ScreenPixelAt(ClientPicture(), x, y, screenX, screenY);
}

}  // namespace

HWND MainWindow() { return window; }

bool OpenWindow() {
  // Real pixels on every monitor: the system's scaling would blur them.
  SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = WindowProcedure;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.lpszClassName = kClassName;
  if (!RegisterClassExW(&windowClass)) return false;
  window = CreateWindowExW(0, kClassName, L"TALMERK", kWindowedStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                           kScreenWidth, kScreenHeight, nullptr, nullptr, instance, nullptr);
  if (!window) return false;
  bitmap.header = {sizeof(BITMAPINFOHEADER), kScreenWidth, 0, 1, 8, BI_RGB, 0, 0, 0, 16, 16};
  for (int i = 0; i < 16; ++i) bitmap.colours[i] = {kPalette[i].b, kPalette[i].g, kPalette[i].r, 0};
  FitWorkArea();
  ShowWindow(window, SW_SHOWNORMAL);
  return true;
}

void EnterGraphics() {
  // A fresh start in another folder watches that folder's files.
  StopWatching();
  EnterDroppedFolder();
  ResetScreen();
  ClearInput();
  ShowFolderTitle();
  KeepCurrentFolder();
}

void LeaveGraphics() {
  StopWatching();
  DestroyWindow(window);
  window = nullptr;
}

void PresentScreen() {
  if (!window || !painted) return;
  // Only what changed since the last paint, which shows it whole.
  const HDC dc = GetDC(window);
  const PictureRect picture = ClientPicture();
  for (const ScreenArea& area : TakeScreenChanges(false)) PaintArea(dc, picture, area);
  ReleaseDC(window, dc);
}

void ToggleFullscreen() {
  fullscreen = !fullscreen;
  if (fullscreen) {
    // A borderless window over the whole monitor: no change of display mode.
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    windowed.length = sizeof windowed;
    GetWindowPlacement(window, &windowed);
    GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor);
    SetWindowLongPtrW(window, GWL_STYLE, WS_POPUP | WS_VISIBLE);
    const RECT& all = monitor.rcMonitor;
    SetWindowPos(window, HWND_TOP, all.left, all.top, all.right - all.left, all.bottom - all.top,
                 SWP_FRAMECHANGED | SWP_SHOWWINDOW);
  } else {
    SetWindowLongPtrW(window, GWL_STYLE, kWindowedStyle | WS_VISIBLE);
    SetWindowPlacement(window, &windowed);
    SetWindowPos(window, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
  }
  InvalidateRect(window, nullptr, FALSE);
}

bool OnWindowMessage(UINT message, WPARAM, LPARAM lParam, LRESULT& result) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint;
      Paint(BeginPaint(window, &paint));
      EndPaint(window, &paint);
      // Drops are taken from the first picture on: under Wine, taking them
      // makes the first picture come about 7 % later.
      if (!painted) SetWindowLongPtrW(window, GWL_EXSTYLE, GetWindowLongPtrW(window, GWL_EXSTYLE) | WS_EX_ACCEPTFILES);
      painted = true;
      return true;
    }
    case WM_ERASEBKGND:
      result = 1;  // painting covers every pixel
      return true;
    case WM_SIZE:
      InvalidateRect(window, nullptr, FALSE);
      return true;
    case WM_GETMINMAXINFO: {
      if (fullscreen) return false;
      const SIZE least = OuterSize(kScreenWidth, kScreenHeight);
      reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = {least.cx, least.cy};
      return true;
    }
    case WM_DPICHANGED: {
      const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
      SetWindowPos(window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                   suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
      return true;
    }
    case WM_LBUTTONDOWN: {
      int x, y;
      if (ScreenPoint(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)), x, y)) PushClick(x, y);
      return true;
    }
    case WM_CLOSE:  // the close box, Alt+F4, the taskbar: leave the usual way
      PushKey(pc::kEscape);
      return true;
    default:
      return false;
  }
}

std::string_view ShownCurrentFolder() {
  // As long as it is: a folder given as a \\?\ path may pass MAX_PATH.
  static char shown[kFolderCapacity];
  return CurrentFolder(shown) ? shown : "";
}

void SetWindowTitle(const char* title) {
  static wchar_t wide[kTitleRoom];
  WideFromUtf8(title, wide);
  SetWindowTextW(window, wide);
}

bool SettingsFolder(char (&folder)[kFolderCapacity]) {
  constexpr char kOwn[] = "\\TALMERK";
  wchar_t* roaming = nullptr;
  std::size_t length = 0;
  if (SHGetKnownFolderPath(kRoamingAppDataFolder, KF_FLAG_CREATE, nullptr, &roaming) == S_OK) length = Utf8FromWide(roaming, folder);
  CoTaskMemFree(roaming);
  if (length == 0 || length + sizeof kOwn > sizeof folder) return false;
  std::memcpy(folder + length, kOwn, sizeof kOwn);
  return true;
}
