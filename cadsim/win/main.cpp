// Windows of the stand-in application: main window with an MDI client and a drawing view, the text
// window with the command line ("Headlands") and the history ("MountTam"), and the control channel.
#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "app.h"
#include "engine/text.h"

namespace cadsim::win {

namespace {

// Runs the program on one thread: wWinMain reads the options, then either queries a running
// instance or loads the scenario, creates the windows and pumps messages. Keys and WM_COPYDATA
// text are logged and go through App::take_input and App::feed to the engine; App::refresh then
// compares the engine's change serial and invalidates the windows, which paint and answer
// WM_GETTEXT from engine state. A timer drives App::tick for delayed input, key releases and the
// scripted user. The control window answers requests from other processes. All of them share the
// App returned by app(), whose engine must exist before the windows do.
const wchar_t kMainClass[] = L"CadsimMain";
const wchar_t kViewClass[] = L"CadsimView";
const wchar_t kControlClass[] = L"CadsimControl";
// The same names in both character types. App::unicode picks the set to register, and registering
// as ANSI or wide decides in which character set these windows receive characters and text
// requests.
const char kTextClassA[] = "CadsimText";
const char kCommandClassA[] = "CadsimCommandLine";
const char kHistoryClassA[] = "CadsimHistory";
const wchar_t kTextClassW[] = L"CadsimText";
const wchar_t kCommandClassW[] = L"CadsimCommandLine";
const wchar_t kHistoryClassW[] = L"CadsimHistory";
constexpr int kStatusHeight = 22;
constexpr int kCommandHeight = 24;

HINSTANCE g_instance = nullptr;
HFONT g_font = nullptr;

// A key held down by hold_key; due is a GetTickCount64 time, and tick sends the key-up once it has
// passed.
struct Release {
  ULONGLONG due;
  int key;
};
std::vector<Release> g_releases;

// 1, 2 and 4 are the virtual-key codes of the left, right and middle mouse buttons, which
// SendInput takes as mouse events. The input enters the system's input stream and is not aimed at
// a window.
void send_key_state(int key, bool down) {
  INPUT in{};
  if (key == 1 || key == 2 || key == 4) {
    in.type = INPUT_MOUSE;
    if (key == 1) in.mi.dwFlags = down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP;
    if (key == 2) in.mi.dwFlags = down ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_RIGHTUP;
    if (key == 4) in.mi.dwFlags = down ? MOUSEEVENTF_MIDDLEDOWN : MOUSEEVENTF_MIDDLEUP;
  } else {
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = static_cast<WORD>(key);
    in.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
  }
  SendInput(1, &in, sizeof in);
}

// Used as the callback of the scripted user. For a real key it returns at once and leaves the
// key-up to tick, so messages are still handled while the key is down: with ms = 200 it comes up
// on the first tick at least 200 ms later.
void hold_key(int key, int ms) {
  if (key == 0) {
    // A frozen application: its windows answer nothing meanwhile.
    Sleep(static_cast<DWORD>(ms));
    return;
  }
  send_key_state(key, true);
  g_releases.push_back(Release{GetTickCount64() + static_cast<ULONGLONG>(ms), key});
}

std::string text_title(VersionClass v) {
  return v == VersionClass::v2000 ? "AutoCAD ﾃｷｽﾄ - cadsim" : "AutoCAD テキスト - cadsim";
}

// WM_GETTEXT / WM_GETTEXTLENGTH answered from our own text, in the window's character set.
LRESULT answer_text(const std::string& utf8, UINT msg, WPARAM wp, LPARAM lp) {
  if (app().unicode) {
    std::wstring w = widen(utf8);
    if (msg == WM_GETTEXTLENGTH) return static_cast<LRESULT>(w.size());
    // wp counts the terminating null, so 0 leaves no room even for that, and wp - 1 would wrap
    // round to a huge number.
    if (wp == 0 || !lp) return 0;
    // A buffer of 5 for a text of 8 units receives 4 and the null, and 4 is returned.
    size_t n = std::min(w.size(), static_cast<size_t>(wp) - 1);
    // A cut between the two halves of a surrogate pair moves back by one, so no lone half is
    // handed out.
    if (n > 0 && n < w.size() && IS_HIGH_SURROGATE(w[n - 1])) --n;
    wchar_t* buf = reinterpret_cast<wchar_t*>(lp);
    std::copy(w.begin(), w.begin() + static_cast<long>(n), buf);
    buf[n] = 0;
    return static_cast<LRESULT>(n);
  }
  std::string b = to_cp932(utf8);
  // In code page 932 the length counts bytes, not characters.
  if (msg == WM_GETTEXTLENGTH) return static_cast<LRESULT>(b.size());
  if (wp == 0 || !lp) return 0;
  size_t limit = std::min(b.size(), static_cast<size_t>(wp) - 1), n = 0;
  // Steps by whole characters so that a double-byte one is not split. With limit 4 and characters
  // of 1, 2 and 2 bytes, n goes to 1 and 3 and stops, as 5 would exceed the limit.
  while (n < limit) {
    size_t w = IsDBCSLeadByteEx(932, static_cast<BYTE>(b[n])) ? 2 : 1;
    if (n + w > limit) break;
    n += w;
  }
  char* buf = reinterpret_cast<char*>(lp);
  std::copy(b.begin(), b.begin() + static_cast<long>(n), buf);
  buf[n] = 0;
  return static_cast<LRESULT>(n);
}

// The default procedure must match the way the window was registered, or text in messages would be
// read in the wrong character set.
LRESULT def_proc(HWND h, UINT m, WPARAM w, LPARAM l) {
  return app().unicode ? DefWindowProcW(h, m, w, l) : DefWindowProcA(h, m, w, l);
}

// Draws from the top downwards, or with from_bottom from the last line upwards, so that the newest
// text stays in view when there is more than fits.
void paint_lines(HWND hwnd, const std::vector<std::wstring>& lines, bool from_bottom) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  RECT rc;
  GetClientRect(hwnd, &rc);
  FillRect(dc, &rc, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  HGDIOBJ old = SelectObject(dc, g_font);
  TEXTMETRICW tm;
  GetTextMetricsW(dc, &tm);
  int lh = tm.tmHeight + 1;
  int y = from_bottom ? rc.bottom - lh : 2;
  if (from_bottom) {
    // Goes on while a line is at least partly inside: with a line height of 15 and a window 40
    // high, lines are drawn at 25, 10 and -5, and -20 ends the loop.
    for (auto it = lines.rbegin(); it != lines.rend() && y > -lh; ++it, y -= lh)
      TextOutW(dc, 4, y, it->c_str(), static_cast<int>(it->size()));
  } else {
    for (auto& l : lines) {
      TextOutW(dc, 4, y, l.c_str(), static_cast<int>(l.size()));
      y += lh;
    }
  }
  SelectObject(dc, old);
  EndPaint(hwnd, &ps);
}

// The window holds no text of its own: WM_GETTEXT and painting both take the engine's current
// prompt line, and keys go through take_input without being stored here.
LRESULT CALLBACK command_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  App& a = app();
  switch (msg) {
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH:
      if (a.engine) return answer_text(a.engine->prompt_line(), msg, wp, lp);
      break;
    case WM_KEYDOWN:
      if (wp == VK_RETURN) {
        // Logged before the input is taken, so the entry precedes whatever the engine does with
        // it. bytes holds the raw key data of the message here, not a length.
        LogEntry e;
        e.kind = LogEntry::key;
        e.param = 13;
        e.bytes = static_cast<unsigned long>(lp);
        a.append_log(e);
        PendingInput in;
        in.enter = true;
        a.take_input(in);
        return 0;
      }
      if (wp == VK_ESCAPE) {
        PendingInput in;
        // Esc is passed on as the control character Chr(3), the one scenario files write as ^C.
        in.text = "\x03";
        a.take_input(in);
        return 0;
      }
      break;
    case WM_CHAR: {
      // Enter comes as WM_KEYDOWN; the character it is translated to is not a second Enter.
      wchar_t c = static_cast<wchar_t>(wp);
      // An ANSI window gets a byte of code page 932 here: 0xB1 becomes the half-width katakana
      // U+FF71.
      if (!a.unicode) {
        char b = static_cast<char>(wp);
        wchar_t w = 0;
        MultiByteToWideChar(932, 0, &b, 1, &w, 1);
        c = w;
      }
      // 27 is Esc, which WM_KEYDOWN has already passed on as Chr(3).
      if (c == L'\r' || c == 27) return 0;
      std::string t = narrow(std::wstring(1, c));
      LogEntry e;
      e.kind = LogEntry::chars;
      e.text = t;
      a.append_log(e);
      PendingInput in;
      in.text = t;
      a.take_input(in);
      return 0;
    }
    case WM_LBUTTONDOWN: SetFocus(hwnd); return 0;
    case WM_PAINT:
      if (a.engine) {
        paint_lines(hwnd, {widen(a.engine->prompt_line() + "_")}, false);
        return 0;
      }
      break;
  }
  return def_proc(hwnd, msg, wp, lp);
}

// A text request is answered with the complete history, while painting uses only its last lines.
LRESULT CALLBACK history_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  App& a = app();
  switch (msg) {
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH:
      if (a.engine) return answer_text(a.engine->history(), msg, wp, lp);
      break;
    case WM_PAINT:
      if (a.engine) {
        std::vector<std::wstring> lines;
        std::string h = a.engine->history();
        for (auto& l : split(h, '\n')) lines.push_back(widen(rtrim(l)));
        if (!lines.empty()) lines.pop_back();  // the current prompt is on the command line
        // Limits the conversion and drawing work once the history has grown long; paint_lines
        // leaves out what does not fit anyway.
        if (lines.size() > 60) lines.erase(lines.begin(), lines.end() - 60);
        paint_lines(hwnd, lines, true);
        return 0;
      }
      break;
  }
  return def_proc(hwnd, msg, wp, lp);
}

// Lays out the history above a command strip of fixed height: at a height of 300 the history gets
// 276 and the command line starts at 276. The handles are tested because WM_SIZE can arrive before
// the children exist.
LRESULT CALLBACK text_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_SIZE: {
      int w = LOWORD(lp), h = HIWORD(lp);
      if (app().history) MoveWindow(app().history, 0, 0, w, std::max(0, h - kCommandHeight), TRUE);
      if (app().command) MoveWindow(app().command, 0, std::max(0, h - kCommandHeight), w, kCommandHeight, TRUE);
      return 0;
    }
    case WM_SETFOCUS:
      if (app().command) SetFocus(app().command);
      return 0;
    // Hidden and not destroyed, so the command line and history remain available to clients that
    // send them messages.
    case WM_CLOSE: ShowWindow(hwnd, SW_HIDE); return 0;
  }
  return def_proc(hwnd, msg, wp, lp);
}

// Colours 1 to 6 get their own shade, some darker than the pure colour so that they show on white;
// other numbers, 7 among them, are drawn black.
COLORREF aci_color(int c) {
  switch (c) {
    case 1: return RGB(255, 0, 0);
    case 2: return RGB(200, 200, 0);
    case 3: return RGB(0, 170, 0);
    case 4: return RGB(0, 170, 170);
    case 5: return RGB(0, 0, 255);
    case 6: return RGB(200, 0, 200);
    default: return RGB(0, 0, 0);
  }
}

// The part of the drawing the view shows: the extents of the visible objects with a margin, or the
// drawing's own view while it is empty. Kept so that the mouse position can be read back.
struct ViewFit {
  // scale is pixels per drawing unit, (cx, cy) the drawing point in the middle of the window. y is
  // flipped because pixels count downwards: in an 800 by 600 window centred on the origin with
  // scale 2, pixel (500, 200) is the point (50, 50).
  double cx = 0, cy = 0, scale = 1;
  RECT rc{};
  Point world(int x, int y) const {
    return Point{cx + (x - rc.right / 2.0) / scale, cy - (y - rc.bottom / 2.0) / scale, 0};
  }
};
// Set on each paint of the view and read for the mouse, so the read-out matches what is on the
// screen.
ViewFit g_fit;

ViewFit fit_view(const Model& m, const RECT& rc) {
  ViewFit f;
  f.rc = rc;
  bool any = false;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  auto grow = [&](double x, double y) {
    // The first point sets both corners; starting from the zeros would pull the origin into the
    // extents.
    if (!any) x0 = x1 = x, y0 = y1 = y;
    x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    any = true;
  };
  for (auto& e : m.entities) {
    const Layer* l = m.find_layer(e.layer);
    // The same test as in view_proc, so objects that are not drawn do not widen the view. An
    // object whose layer is not found counts as visible.
    if (l && (!l->on || l->frozen)) continue;
    if (e.type == EntityType::circle && !e.points.empty()) {
      grow(e.points[0].x - e.radius, e.points[0].y - e.radius);
      grow(e.points[0].x + e.radius, e.points[0].y + e.radius);
    } else if (e.type == EntityType::text && !e.points.empty()) {
      double h = e.height > 0 ? e.height : 2.5;
      grow(e.points[0].x, e.points[0].y);
      // A rough width of 0.8 of the height for every two bytes of the text: 10 bytes at height 2.5
      // reach 10 units to the right.
      grow(e.points[0].x + h * 0.8 * static_cast<double>(e.text.size()) / 2, e.points[0].y + h);
    } else {
      for (auto& p : e.points) grow(p.x, p.y);
    }
  }
  // A window without width or height counts as one pixel, which keeps the scale above zero;
  // ViewFit::world divides by it.
  double w = rc.right > 0 ? rc.right : 1, h = rc.bottom > 0 ? rc.bottom : 1;
  if (!any) {
    // VIEWSIZE is the height of the view in drawing units, so a 300 pixel window and a size of 150
    // give scale 2. A VIEWCTR without a comma centres on the origin.
    double size = m.get_real("VIEWSIZE");
    auto ctr = split(m.get("VIEWCTR"), ',');
    f.cx = ctr.size() > 1 ? std::strtod(ctr[0].c_str(), nullptr) : 0;
    f.cy = ctr.size() > 1 ? std::strtod(ctr[1].c_str(), nullptr) : 0;
    f.scale = size > 0 ? h / size : 1;
    return f;
  }
  // A horizontal or vertical line has no extent in one direction; the floor avoids a division by
  // zero, and the other direction then decides the scale.
  double dx = std::max(x1 - x0, 1e-6), dy = std::max(y1 - y0, 1e-6);
  if (x1 - x0 < 1e-6 && y1 - y0 < 1e-6) dx = dy = 10;  // a single point: a small window round it
  f.cx = (x0 + x1) / 2;
  f.cy = (y0 + y1) / 2;
  // The smaller ratio makes both directions fit: 100 by 100 units in 800 by 600 pixels give min(8,
  // 6) * 0.85 = 5.1.
  f.scale = std::min(w / dx, h / dy) * 0.85;  // a margin on every side
  return f;
}

void set_readout(const Point& p) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "%.4f, %.4f", p.x, p.y);
  // tick calls this on each timer message while the mouse is over the view, so an unchanged text
  // must not cause a repaint. A change repaints only the status strip.
  if (app().readout == buf) return;
  app().readout = buf;
  if (app().main) {
    RECT rc;
    GetClientRect(app().main, &rc);
    rc.top = rc.bottom - kStatusHeight;
    InvalidateRect(app().main, &rc, TRUE);
  }
}

LRESULT CALLBACK view_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_MOUSEMOVE) {
    // The coordinates are signed: without the cast to short, -5 would be read as 65531.
    set_readout(g_fit.world(static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))));
    return 0;
  }
  if (msg == WM_PAINT && app().engine) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT rc;
    GetClientRect(hwnd, &rc);
    FillRect(dc, &rc, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    const Model& m = app().engine->model();
    g_fit = fit_view(m, rc);
    double cx = g_fit.cx, cy = g_fit.cy, scale = g_fit.scale;
    // The inverse of ViewFit::world, from drawing units to pixels.
    auto px = [&](const Point& p) {
      return POINT{static_cast<LONG>(rc.right / 2.0 + (p.x - cx) * scale),
                   static_cast<LONG>(rc.bottom / 2.0 - (p.y - cy) * scale)};
    };
    // The axes through the origin, light, where they fall inside the view.
    HPEN axis = CreatePen(PS_DOT, 1, RGB(200, 200, 200));
    HGDIOBJ old_axis = SelectObject(dc, axis);
    POINT o = px(Point{0, 0, 0});
    MoveToEx(dc, 0, o.y, nullptr);
    LineTo(dc, rc.right, o.y);
    MoveToEx(dc, o.x, 0, nullptr);
    LineTo(dc, o.x, rc.bottom);
    SelectObject(dc, old_axis);
    DeleteObject(axis);
    HGDIOBJ old_font = SelectObject(dc, g_font);
    SetBkMode(dc, TRANSPARENT);
    for (auto& e : m.entities) {
      const Layer* l = m.find_layer(e.layer);
      if (l && (!l->on || l->frozen)) continue;
      // BYLAYER and BYBLOCK both take the colour of the layer, or 7 if the layer is not found;
      // other values are read as a colour number.
      int c = (e.color == "BYLAYER" || e.color == "BYBLOCK") ? (l ? l->color : 7) : std::atoi(e.color.c_str());
      HPEN pen = CreatePen(PS_SOLID, 1, aci_color(c));
      HGDIOBJ old = SelectObject(dc, pen);
      HGDIOBJ old_brush = SelectObject(dc, GetStockObject(NULL_BRUSH));
      switch (e.type) {
        case EntityType::line: {
          POINT a = px(e.points[0]), b = px(e.points[1]);
          MoveToEx(dc, a.x, a.y, nullptr);
          LineTo(dc, b.x, b.y);
          break;
        }
        case EntityType::polyline: {
          std::vector<POINT> pts;
          for (auto& p : e.points) pts.push_back(px(p));
          // Polyline does not close the figure by itself, so the first point is repeated at the
          // end.
          if (e.closed && !pts.empty()) pts.push_back(pts.front());
          Polyline(dc, pts.data(), static_cast<int>(pts.size()));
          break;
        }
        case EntityType::circle: {
          POINT c0 = px(e.points[0]);
          int r = static_cast<int>(e.radius * scale);
          Ellipse(dc, c0.x - r, c0.y - r, c0.x + r, c0.y + r);
          break;
        }
        case EntityType::text: {
          POINT p = px(e.points[0]);
          std::wstring w = widen(e.text);
          SetTextColor(dc, aci_color(c));
          // TextOutW takes the upper edge, so the text is raised by the 14 pixel font height to
          // stand on its insertion point. It is drawn at this size whatever the zoom or the text's
          // own height.
          TextOutW(dc, p.x, p.y - 14, w.c_str(), static_cast<int>(w.size()));
          break;
        }
      }
      // The old brush and pen go back first, as a pen must not be deleted while it is selected.
      SelectObject(dc, old_brush);
      SelectObject(dc, old);
      DeleteObject(pen);
    }
    SelectObject(dc, old_font);
    EndPaint(hwnd, &ps);
    return 0;
  }
  // An MDI child has to pass its other messages here and not to DefWindowProcW, or maximising and
  // switching between children would not work.
  return DefMDIChildProcW(hwnd, msg, wp, lp);
}

// The text ends at the first null or at the end of the data, so senders may include the terminator
// or leave it out. A wide text of 7 bytes counts as 3 characters.
std::string decode_copydata(const COPYDATASTRUCT* cds, bool unicode) {
  if (!cds->lpData || cds->cbData == 0) return std::string();
  if (unicode) {
    const wchar_t* p = static_cast<const wchar_t*>(cds->lpData);
    size_t n = cds->cbData / sizeof(wchar_t), len = 0;
    while (len < n && p[len]) ++len;
    return narrow(std::wstring(p, len));
  }
  const char* p = static_cast<const char*>(cds->lpData);
  size_t len = 0;
  while (len < cds->cbData && p[len]) ++len;
  return from_cp932(std::string(p, len));
}

LRESULT CALLBACK main_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  App& a = app();
  switch (msg) {
    case WM_CREATE: {
      CLIENTCREATESTRUCT ccs{nullptr, 50000};
      // Created while the main window is being created, so that a.mdi is ready when create_windows
      // asks it for the drawing view.
      a.mdi = CreateWindowExW(WS_EX_CLIENTEDGE, L"MDICLIENT", nullptr, WS_CHILD | WS_CLIPCHILDREN | WS_VISIBLE, 0, 0,
                              0, 0, hwnd, reinterpret_cast<HMENU>(1), g_instance, &ccs);
      return 0;
    }
    case WM_SIZE: {
      int w = LOWORD(lp), h = HIWORD(lp);
      // Laid out here and not passed on: DefFrameProcW would stretch the MDI client over the whole
      // frame and cover the status strip.
      if (a.mdi) MoveWindow(a.mdi, 0, 0, w, std::max(0, h - kStatusHeight), TRUE);
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    }
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      RECT rc;
      GetClientRect(hwnd, &rc);
      rc.top = rc.bottom - kStatusHeight;
      FillRect(dc, &rc, GetSysColorBrush(COLOR_BTNFACE));
      HGDIOBJ old = SelectObject(dc, g_font);
      SetBkMode(dc, TRANSPARENT);
      std::wstring s = widen(a.status);
      TextOutW(dc, 6, rc.top + 3, s.c_str(), static_cast<int>(s.size()));
      std::wstring r = widen(a.readout);
      SIZE ext{};
      GetTextExtentPoint32W(dc, r.c_str(), static_cast<int>(r.size()), &ext);
      // The read-out is right-aligned with a gap of 8 pixels, but does not start further left than
      // the status text.
      TextOutW(dc, std::max(6L, rc.right - ext.cx - 8), rc.top + 3, r.c_str(), static_cast<int>(r.size()));
      SelectObject(dc, old);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_COPYDATA: {
      auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lp);
      // Command text is tagged with 1; FALSE tells the sender that other data was not taken.
      if (!cds || cds->dwData != 1) return FALSE;
      LogEntry e;
      e.kind = LogEntry::copydata;
      e.unicode = a.unicode;
      e.bytes = cds->cbData;
      e.text = decode_copydata(cds, a.unicode);
      a.append_log(e);
      PendingInput in;
      in.text = e.text;
      // The sender waits in SendMessage meanwhile. Without an input delay the engine has worked
      // through the text before the sender goes on; with a delay it has only been queued.
      a.take_input(in);
      return TRUE;
    }
    case WM_TIMER:
      a.tick();
      return 0;
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
  }
  // The frame's default handling needs the MDI client's handle to pass on menu, focus and
  // activation messages.
  return DefFrameProcW(hwnd, a.mdi, msg, wp, lp);
}

// The reply travels as a WM_COPYDATA of its own, as a message result cannot carry text. The
// timeout keeps a hung client from blocking this thread for good.
void send_reply(HWND to, const std::string& reply) {
  if (!to || !IsWindow(to)) return;
  COPYDATASTRUCT cds{kControlMagic, static_cast<DWORD>(reply.size()), const_cast<char*>(reply.data())};
  DWORD_PTR result = 0;
  SendMessageTimeoutW(to, WM_COPYDATA, reinterpret_cast<WPARAM>(app().control), reinterpret_cast<LPARAM>(&cds),
                      SMTO_ABORTIFHUNG, 10000, &result);
}

// Handles a request completely before returning: the client receives the reply while its own
// SendMessageTimeoutW is still waiting. The first line of a reply is "ok" or an error text, the
// rest is the payload.
LRESULT CALLBACK control_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_COPYDATA) {
    auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lp);
    if (!cds || cds->dwData != kControlMagic) return FALSE;
    App& a = app();
    std::string request(static_cast<const char*>(cds->lpData), cds->cbData);
    // Cuts at the first null; without one, find returns npos and the whole request stays.
    request = request.substr(0, request.find('\0'));
    std::string reply;
    if (!handle_request(request, *a.engine, a.user, a.log, reply)) {
      if (iequals(trim(request), "quit")) {
        reply = "ok\n";
        // Posted, not sent, so the reply below goes out before the main window is destroyed and
        // the loop ends.
        PostMessageW(a.main, WM_CLOSE, 0, 0);
      } else {
        reply = "error: unknown request\n";
      }
    }
    // A request may have changed the engine, so the windows and dialogs are brought up to date
    // before the client hears that it is done.
    a.refresh();
    send_reply(reinterpret_cast<HWND>(wp), reply);
    return TRUE;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

// A windowed program may start without a standard output. It then tries the console of the process
// that started it, and shows a message box if writing still fails.
void write_stdout(const std::string& text) {
  HANDLE h = GetStdHandle(STD_OUTPUT_HANDLE);
  if (!h || h == INVALID_HANDLE_VALUE) {
    if (AttachConsole(ATTACH_PARENT_PROCESS)) h = GetStdHandle(STD_OUTPUT_HANDLE);
  }
  DWORD written = 0;
  if (!h || h == INVALID_HANDLE_VALUE ||
      !WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &written, nullptr)) {
    MessageBoxW(nullptr, widen(text).c_str(), L"cadsim", MB_OK);
  }
}

bool register_classes() {
  WNDCLASSW wc{};
  wc.hInstance = g_instance;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_APPWORKSPACE + 1);
  wc.lpfnWndProc = main_proc;
  wc.lpszClassName = kMainClass;
  if (!RegisterClassW(&wc)) return false;
  wc.lpfnWndProc = view_proc;
  wc.lpszClassName = kViewClass;
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  if (!RegisterClassW(&wc)) return false;
  wc.lpfnWndProc = control_proc;
  wc.lpszClassName = kControlClass;
  if (!RegisterClassW(&wc)) return false;
  // Only the three text window classes depend on the version class; the others are always wide.
  // create_windows must make the same choice, since it creates them by these names.
  if (app().unicode) {
    WNDCLASSW t{};
    t.hInstance = g_instance;
    t.hCursor = LoadCursor(nullptr, IDC_IBEAM);
    t.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    t.lpfnWndProc = text_proc;
    t.lpszClassName = kTextClassW;
    if (!RegisterClassW(&t)) return false;
    t.lpfnWndProc = command_proc;
    t.lpszClassName = kCommandClassW;
    if (!RegisterClassW(&t)) return false;
    t.lpfnWndProc = history_proc;
    t.lpszClassName = kHistoryClassW;
    return RegisterClassW(&t) != 0;
  }
  WNDCLASSA t{};
  t.hInstance = g_instance;
  t.hCursor = LoadCursor(nullptr, IDC_IBEAM);
  t.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  t.lpfnWndProc = text_proc;
  t.lpszClassName = kTextClassA;
  if (!RegisterClassA(&t)) return false;
  t.lpfnWndProc = command_proc;
  t.lpszClassName = kCommandClassA;
  if (!RegisterClassA(&t)) return false;
  t.lpfnWndProc = history_proc;
  t.lpszClassName = kHistoryClassA;
  return RegisterClassA(&t) != 0;
}

// The order matters: the main window brings the MDI client, which creates the view, and the text
// window must exist before its two children.
bool create_windows() {
  App& a = app();
  DWORD vis = a.options.show ? WS_VISIBLE : 0;
  a.main = CreateWindowExW(0, kMainClass, L"cadsim - [Drawing1.dwg]", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | vis, 0,
                           0, 900, 620, nullptr, nullptr, g_instance, nullptr);
  if (!a.main) return false;
  MDICREATESTRUCTW mcs{};
  mcs.szClass = kViewClass;
  mcs.szTitle = L"Drawing1.dwg";
  mcs.hOwner = g_instance;
  mcs.x = mcs.y = mcs.cx = mcs.cy = CW_USEDEFAULT;
  mcs.style = WS_MAXIMIZE;
  a.view = reinterpret_cast<HWND>(SendMessageW(a.mdi, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mcs)));
  DWORD text_style = WS_OVERLAPPEDWINDOW | vis;
  std::string title = text_title(a.options.engine.version);
  if (a.unicode) {
    a.text = CreateWindowExW(0, kTextClassW, widen(title).c_str(), text_style, 0, 630, 900, 320, nullptr, nullptr,
                             g_instance, nullptr);
    if (!a.text) return false;
    a.history = CreateWindowExW(0, kHistoryClassW, L"MountTam", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, a.text,
                                reinterpret_cast<HMENU>(101), g_instance, nullptr);
    a.command = CreateWindowExW(0, kCommandClassW, L"Headlands", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, a.text,
                                reinterpret_cast<HMENU>(102), g_instance, nullptr);
  } else {
    // The ANSI call expects the title in a code page, so it is converted from UTF-8 first.
    a.text = CreateWindowExA(0, kTextClassA, to_cp932(title).c_str(), text_style, 0, 630, 900, 320, nullptr, nullptr,
                             g_instance, nullptr);
    if (!a.text) return false;
    a.history = CreateWindowExA(0, kHistoryClassA, "MountTam", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, a.text,
                                reinterpret_cast<HMENU>(101), g_instance, nullptr);
    a.command = CreateWindowExA(0, kCommandClassA, "Headlands", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, a.text,
                                reinterpret_cast<HMENU>(102), g_instance, nullptr);
  }
  if (!a.history || !a.command) return false;
  RECT rc;
  GetClientRect(a.text, &rc);
  // The text window got its first WM_SIZE before the children existed, so the layout is repeated
  // by hand; otherwise they would stay at 10 by 10 pixels.
  SendMessageW(a.text, WM_SIZE, 0, MAKELPARAM(rc.right, rc.bottom));
  // Under HWND_MESSAGE the window is invisible and absent from the list of top-level windows;
  // run_query finds it by class with FindWindowExW.
  a.control = CreateWindowExW(0, kControlClass, widen("cadsim-control " + std::to_string(GetCurrentProcessId())).c_str(),
                              0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, g_instance, nullptr);
  return a.control != nullptr;
}

// --list / --query: asks the running cadsim through its control channel and prints the payload.
std::string g_query_reply;
// Tells an empty reply from no reply at all.
bool g_query_answered = false;

LRESULT CALLBACK query_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_COPYDATA) {
    auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lp);
    if (!cds || cds->dwData != kControlMagic) return FALSE;
    // Copied at once, because the data of WM_COPYDATA is valid only while the message is being
    // handled.
    g_query_reply.assign(static_cast<const char*>(cds->lpData), cds->cbData);
    g_query_answered = true;
    return TRUE;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

// Takes the first control window found when no process is given, else the one of that process.
// Returns 0 after printing the payload and 1 if no instance runs, none answers or the status is
// not "ok".
int run_query(const AppOptions& o) {
  HWND target = nullptr;
  for (HWND h = nullptr; (h = FindWindowExW(HWND_MESSAGE, h, kControlClass, nullptr)) != nullptr;) {
    DWORD pid = 0;
    GetWindowThreadProcessId(h, &pid);
    if (o.query_pid == 0 || pid == o.query_pid) {
      target = h;
      break;
    }
  }
  if (!target) {
    write_stdout(o.query_pid ? "cadsim: no cadsim runs as process " + std::to_string(o.query_pid) + "\r\n"
                             : std::string("cadsim: no running cadsim found\r\n"));
    return 1;
  }
  WNDCLASSW wc{};
  wc.hInstance = g_instance;
  wc.lpfnWndProc = query_proc;
  wc.lpszClassName = L"CadsimQuery";
  RegisterClassW(&wc);
  HWND self = CreateWindowExW(0, L"CadsimQuery", L"cadsim-query", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, g_instance,
                              nullptr);
  std::string request = o.query;
  COPYDATASTRUCT cds{kControlMagic, static_cast<DWORD>(request.size()), const_cast<char*>(request.data())};
  DWORD_PTR result = 0;
  // query_proc is called from within this call: a thread that waits for a sent message still
  // receives messages sent to its own windows. The reply is therefore complete on return, and no
  // message loop is needed.
  LRESULT sent = SendMessageTimeoutW(target, WM_COPYDATA, reinterpret_cast<WPARAM>(self),
                                     reinterpret_cast<LPARAM>(&cds), SMTO_ABORTIFHUNG, 10000, &result);
  if (self) DestroyWindow(self);
  if (!sent || !g_query_answered) {
    write_stdout("cadsim: the running cadsim did not answer\r\n");
    return 1;
  }
  // "ok\nA\nB" splits into the status "ok" and the payload "A\nB". A reply without a line break is
  // all status.
  size_t nl = g_query_reply.find('\n');
  std::string status = g_query_reply.substr(0, nl);
  std::string payload = nl == std::string::npos ? std::string() : g_query_reply.substr(nl + 1);
  if (status != "ok") {
    write_stdout("cadsim: " + status + "\r\n");
    return 1;
  }
  // Existing CR LF pairs are reduced to LF first, so they do not turn into CR CR LF.
  write_stdout(replace_all(replace_all(payload, "\r\n", "\n"), "\n", "\r\n"));
  return 0;
}

std::vector<std::string> arguments() {
  std::vector<std::string> args;
  int argc = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  // Starts at 1 to leave out the program name. A failed split gives a null argv and an empty list.
  for (int i = 1; argv && i < argc; ++i) args.push_back(narrow(argv[i]));
  if (argv) LocalFree(argv);
  return args;
}

std::string read_scenario(const std::string& path, bool& ok) {
  HANDLE h = CreateFileW(widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ok = h != INVALID_HANDLE_VALUE;
  if (!ok) return std::string();
  std::string bytes;
  char buf[4096];
  DWORD n = 0;
  while (ReadFile(h, buf, sizeof buf, &n, nullptr) && n > 0) bytes.append(buf, n);
  CloseHandle(h);
  if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) return bytes.substr(3);
  // Bytes that decode strictly as UTF-8 are kept, which includes plain ASCII. A failed decoding
  // means the file is taken as code page 932.
  if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0) > 0 ||
      bytes.empty())
    return bytes;
  return from_cp932(bytes);
}

}  // namespace

// ---------------------------------------------------------------- shared helpers

App& app() {
  static App instance;
  return instance;
}

// The first call measures, the second converts. Lengths are passed explicitly, so embedded nulls
// survive; empty text returns early because the API treats length 0 as an error.
std::wstring widen(const std::string& s) {
  if (s.empty()) return std::wstring();
  int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  std::wstring w(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), &w[0], n);
  return w;
}

std::string narrow(const std::wstring& w) {
  if (w.empty()) return std::string();
  int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
  std::string s(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), &s[0], n, nullptr, nullptr);
  return s;
}

// Goes through UTF-16, as Windows has no direct conversion between the two. Characters that the
// code page lacks are replaced, so the round trip with from_cp932 can lose them.
std::string to_cp932(const std::string& utf8) {
  std::wstring w = widen(utf8);
  if (w.empty()) return std::string();
  int n = WideCharToMultiByte(932, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
  std::string s(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(932, 0, w.data(), static_cast<int>(w.size()), &s[0], n, nullptr, nullptr);
  return s;
}

std::string from_cp932(const std::string& bytes) {
  if (bytes.empty()) return std::string();
  int n = MultiByteToWideChar(932, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  std::wstring w(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(932, 0, bytes.data(), static_cast<int>(bytes.size()), &w[0], n);
  return narrow(w);
}

bool WinFiles::exists(const std::string& path) {
  DWORD a = GetFileAttributesW(widen(path).c_str());
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

// Sharing for writing allows a file to be read that another program still holds open for output.
// text is left as it was when the file cannot be opened.
bool WinFiles::read(const std::string& path, std::string& text) {
  HANDLE h = CreateFileW(widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                         0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  std::string bytes;
  char buf[65536];
  DWORD n = 0;
  while (ReadFile(h, buf, sizeof buf, &n, nullptr) && n > 0) bytes.append(buf, n);
  CloseHandle(h);
  text = from_cp932(bytes);
  return true;
}

bool WinFiles::write(const std::string& path, const std::string& text) {
  HANDLE h = CreateFileW(widen(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  std::string bytes = to_cp932(text);
  DWORD n = 0;
  // Empty text succeeds without a write, since CREATE_ALWAYS has already emptied the file. A short
  // write counts as a failure.
  bool ok = bytes.empty() || (WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr) && n == bytes.size());
  CloseHandle(h);
  return ok;
}

// ---------------------------------------------------------------- input flow

void App::write_dump() {
  // Written whole to a temporary file and moved into place, so a reader never sees half of it.
  std::wstring path = widen(options.dump_path), temp = path + L".tmp";
  HANDLE h = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return;
  std::string text = engine->dump();
  DWORD n = 0;
  bool ok = WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &n, nullptr) && n == text.size();
  CloseHandle(h);
  // After an incomplete write the previous dump stays in place.
  if (ok) MoveFileExW(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING);
}

// The entry is kept in memory even without a log file. The file is opened and closed for each
// line, so other programs can read it while this one runs and see every finished entry.
void App::append_log(const LogEntry& e) {
  log.add(e);
  if (options.log_path.empty()) return;
  HANDLE h = CreateFileW(widen(options.log_path).c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return;
  std::string line = InputLog::format(e) + "\r\n";
  DWORD n = 0;
  WriteFile(h, line.data(), static_cast<DWORD>(line.size()), &n, nullptr);
  CloseHandle(h);
}

void App::take_input(PendingInput in) {
  // Input is fed directly only if none is waiting; otherwise it would overtake earlier input. As
  // the delay is the same for each entry, the queue stays sorted by due time.
  if (options.input_delay_ms == 0 && pending.empty()) {
    feed(in);
    return;
  }
  in.due = GetTickCount64() + static_cast<ULONGLONG>(options.input_delay_ms);
  pending.push_back(in);
}

void App::feed(const PendingInput& in) {
  if (in.enter) engine->enter();
  else engine->type(in.text);
  refresh();
}

// Called after each input, request and tick. The dialogs are handled before the serial is
// compared, because one may have to open or go without a new serial.
void App::refresh() {
  if (!engine) return;
  // When one dialog has ended and the engine already wants the next, this destroys the old window
  // and the test below creates the new one in the same call.
  if (dialog && (dialog_closing || engine->dialog() == DialogKind::none)) destroy_command_dialog();
  if (engine->dialog() != DialogKind::none && !dialog) {
    dialog_kind = engine->dialog();
    dialog = create_command_dialog(dialog_kind);
  }
  // Makes the frequent calls cheap. painted_serial starts at the largest value, so that the first
  // refresh draws.
  if (engine->change_serial() == painted_serial) return;
  painted_serial = engine->change_serial();
  if (!options.dump_path.empty()) write_dump();
  if (command) InvalidateRect(command, nullptr, TRUE);
  if (history) InvalidateRect(history, nullptr, TRUE);
  if (view) InvalidateRect(view, nullptr, TRUE);
  std::string s = engine->model().get("MODEMACRO");
  if (s != status) {
    status = s;
    if (main) {
      RECT rc;
      GetClientRect(main, &rc);
      rc.top = rc.bottom - kStatusHeight;
      InvalidateRect(main, &rc, TRUE);
    }
  }
  const std::wstring name = widen(engine->model().get("DWGNAME"));
  wchar_t current[512] = {};
  // The titles are set only when the drawing name differs, which spares the frame a redraw on each
  // change.
  if (main && view && GetWindowTextW(view, current, 512) >= 0 && name != current) {
    // The frame keeps its own text apart and shows " - [drawing]" behind it while the drawing is
    // maximised: the frame's text is only "cadsim".
    SetWindowTextW(main, L"cadsim");
    SetWindowTextW(view, name.c_str());
  }
}

void App::tick() {
  ULONGLONG now = GetTickCount64();
  // Each entry is removed before it is fed, so whatever feed sets off sees a queue without it.
  while (!pending.empty() && pending.front().due <= now) {
    PendingInput in = pending.front();
    pending.pop_front();
    feed(in);
  }
  for (size_t i = 0; i < g_releases.size();) {
    if (g_releases[i].due <= now) {
      send_key_state(g_releases[i].key, false);
      g_releases.erase(g_releases.begin() + static_cast<long>(i));
    } else {
      ++i;
    }
  }
  // Runs after the release loop, so a key pressed here stays down until a later tick even when it
  // is held for 0 ms.
  user.tick(*engine, now, options.think_ms, hold_key);
  refresh();
  // The read-out follows the mouse also while it rests (a window under a still mouse gets no move).
  POINT cursor;
  // WindowFromPoint ensures that the view is not covered at that spot; ScreenToClient then turns
  // the position into the pixels world expects.
  if (view && GetCursorPos(&cursor) && WindowFromPoint(cursor) == view && ScreenToClient(view, &cursor))
    set_readout(g_fit.world(cursor.x, cursor.y));
}

}  // namespace cadsim::win

// Returns 2 for faulty options or a bad scenario, 1 when the windows cannot be created or a query
// fails, and 0 otherwise.
int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  using namespace cadsim;
  using namespace cadsim::win;
  g_instance = instance;
  App& a = app();
  std::string error;
  if (!parse_options(arguments(), a.options, error)) {
    write_stdout("cadsim: " + error + "\r\n");
    return 2;
  }
  if (a.options.help) {
    write_stdout(replace_all(help_text(), "\n", "\r\n"));
    return 0;
  }
  // A query ends here, before an engine, files or windows are created.
  if (!a.options.query.empty()) return run_query(a.options);
  if (a.options.engine.drawing_dir.empty()) {
    wchar_t dir[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, dir);
    a.options.engine.drawing_dir = narrow(dir);
    if (!a.options.engine.drawing_dir.empty() && a.options.engine.drawing_dir.back() != '\\')
      a.options.engine.drawing_dir += "\\";
  }
  for (auto& path : a.options.touch)
    if (!a.files.exists(path)) a.files.write(path, "");
  // Must be set before register_classes and create_windows, which both choose the character set by
  // it.
  a.unicode = a.options.engine.version == VersionClass::v2007;
  a.engine = std::make_unique<Engine>(a.options.engine, a.files);
  a.user.on_answer = [&a](const std::string& line, const std::string& prompt) {
    LogEntry e;
    e.kind = LogEntry::answer;
    e.text = line;
    e.prompt = prompt;
    a.append_log(e);
  };
  if (!a.options.scenario_path.empty()) {
    bool ok = false;
    std::string text = read_scenario(a.options.scenario_path, ok);
    if (!ok) {
      write_stdout("cadsim: cannot read the scenario file " + a.options.scenario_path + "\r\n");
      return 2;
    }
    // Counts blank lines too, so an error message names the line as an editor shows it.
    int number = 0;
    for (auto& line : split(replace_all(text, "\r", ""), '\n')) {
      ++number;
      ScenarioItem item;
      if (!parse_scenario_line(line, item, error)) {
        write_stdout("cadsim: " + a.options.scenario_path + " line " + std::to_string(number) + ": " + error + "\r\n");
        return 2;
      }
      // Answers are queued for the scripted user, while directives act on the engine at once, in
      // file order and before any window exists.
      if (item.kind == ScenarioItem::s_answer) a.user.add(item.answer);
      else if (item.kind != ScenarioItem::s_none) apply_directive(*a.engine, item);
    }
  }
  g_font = CreateFontW(-14, 0, 0, 0, FW_NORMAL, 0, 0, 0, SHIFTJIS_CHARSET, 0, 0, 0, FIXED_PITCH, L"MS Gothic");
  if (!register_classes() || !create_windows()) {
    write_stdout("cadsim: cannot create the windows\r\n");
    return 1;
  }
  // The 10 ms are a lower limit: timer messages come only when the queue holds nothing else, so
  // tick compares clock times and does not count its calls.
  SetTimer(a.main, 1, 10, nullptr);
  a.refresh();
  MSG msg;
  // GetMessageW returns 0 on WM_QUIT and -1 on an error; both end the loop.
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    // Gives an open dialog its keyboard handling for Tab, Enter and Esc. A message it has used is
    // already dispatched and must not go through the lines below again.
    if (a.dialog && IsDialogMessageW(a.dialog, &msg)) continue;
    if (!TranslateMDISysAccel(a.mdi, &msg)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
  // Ends the engine while the App it was created with, including its files, still exists.
  a.engine.reset();
  return 0;
}
