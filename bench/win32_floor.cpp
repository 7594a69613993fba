// The floor of the Windows timings under Wine: the least a Win32 program
// does to show a window like talmerk.exe's. It opens a window of the same
// size (the largest whole multiple of 640 by 350 whose frame fits the work
// area), shows a 640 by 350 bitmap of 16 colours stretched into it on every
// paint, and ends on ESC.
#include <windows.h>

#include <algorithm>

namespace {

BYTE pixels[350][640];
struct {
  BITMAPINFOHEADER header;
  RGBQUAD colours[16];
} bitmap;

LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint;
      const HDC dc = BeginPaint(window, &paint);
      RECT client;
      GetClientRect(window, &client);
      StretchDIBits(dc, 0, 0, client.right, client.bottom, 0, 0, 640, 350, pixels,
                    reinterpret_cast<const BITMAPINFO*>(&bitmap), DIB_RGB_COLORS, SRCCOPY);
      EndPaint(window, &paint);
      return 0;
    }
    case WM_KEYDOWN:
      if (wParam == VK_ESCAPE) DestroyWindow(window);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  bitmap.header = {sizeof(BITMAPINFOHEADER), 640, -350, 1, 8, BI_RGB, 0, 0, 0, 16, 16};
  bitmap.colours[1] = {170, 0, 0, 0};
  for (auto& row : pixels)
    for (BYTE& pixel : row) pixel = 1;
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = Procedure;
  windowClass.hInstance = instance;
  windowClass.lpszClassName = L"FLOOR";
  RegisterClassW(&windowClass);
  RECT area;
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
  RECT frame{0, 0, 0, 0};
  AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
  const int frameWidth = frame.right - frame.left, frameHeight = frame.bottom - frame.top;
  const int scale =
      std::max(1L, std::min((area.right - area.left - frameWidth) / 640, (area.bottom - area.top - frameHeight) / 350));
  const HWND window = CreateWindowW(L"FLOOR", L"floor", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CW_USEDEFAULT,
                                    CW_USEDEFAULT, 640 * scale + frameWidth, 350 * scale + frameHeight, nullptr,
                                    nullptr, instance, nullptr);
  if (!window) return 1;
  for (MSG message; GetMessageW(&message, nullptr, 0, 0) > 0;) DispatchMessageW(&message);
  return 0;
}
