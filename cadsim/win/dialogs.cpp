// Dialogs of the quick-select, find-and-replace and selection-filter commands: plain top-level windows
// with child controls under the identifiers a client addresses them by.
#include <windows.h>

#include <algorithm>

#include "app.h"
#include "engine/dialog_data.h"
#include "engine/text.h"

namespace cadsim::win {

namespace {

// Shows one command dialog at a time, gathers what its controls hold into a DialogResult and hands
// that to the engine. create_command_dialog resets g_state, creates the window and calls the
// builder for its kind; dialog_proc then passes WM_COMMAND to command, which reads the controls
// back by the numeric identifiers the builders gave them. finish ends the dialog once and lets the
// engine go on, while the window itself is destroyed later through App::refresh and
// destroy_command_dialog. g_state lasts for one dialog, g_filter_lines as long as the process.
const wchar_t kDialogClass[] = L"CadsimDialog";
// Posted by finish to the dialog itself, so that App::refresh destroys the window from a later
// turn of the message loop and not inside the button's own click.
constexpr UINT kFinish = WM_APP + 1;

// Reset as a whole on creation and again on destruction, so no value carries over to the next
// dialog. filters and shown run in parallel: index i in both and row i of the list box are the
// same filter line.
struct DialogState {
  DialogKind kind = DialogKind::none;
  FilterIds ids{};
  std::vector<std::string> filters, shown;
  DialogResult result;
  int object_type_id = 1002, properties_id = 1009;  // the visible one of each pair
};
DialogState g_state;

// The filter list outlives the dialog: it opens again with the last filter applied.
struct FilterLine {
  // entry is the form the engine receives, shown the localised row of the list box; both are kept
  // because the one is not parsed back from the other.
  std::string entry, shown;
};
std::vector<FilterLine> g_filter_lines;

std::string loc(const std::string& s) { return app().engine->loc(s); }

// For a child window the menu parameter carries the identifier, hence the cast from int through
// INT_PTR. WS_VISIBLE is not added here, so a caller that leaves it out gets a hidden control.
HWND control(HWND parent, const wchar_t* cls, const std::string& text, DWORD style, int x, int y, int w, int h, int id) {
  HWND c = CreateWindowExW(0, cls, widen(text).c_str(), WS_CHILD | style, x, y, w, h, parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
  SendMessageW(c, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), TRUE);
  return c;
}

// The height of 200 covers the dropped-down list as well as the closed box.
HWND combo(HWND parent, int id, int x, int y, int w, const std::vector<std::string>& items, bool editable, bool visible) {
  HWND c = control(parent, L"COMBOBOX", "", (editable ? CBS_DROPDOWN | CBS_AUTOHSCROLL : CBS_DROPDOWNLIST) | WS_VSCROLL |
                                                WS_TABSTOP | (visible ? WS_VISIBLE : 0),
                   x, y, w, 200, id);
  for (auto& i : items) SendMessageW(c, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(widen(i).c_str()));
  // A drop-down list without a selection reads back as empty text, so its first item is preset. An
  // editable or empty box starts blank.
  if (!items.empty() && !editable) SendMessageW(c, CB_SETCURSEL, 0, 0);
  return c;
}

// The identifier -1 marks a control that is not looked up again. The 3 pixels bring the text level
// with that of the control placed beside it at the same y.
void label(HWND parent, const std::string& text, int x, int y, int w) {
  control(parent, L"STATIC", text, WS_VISIBLE, x, y + 3, w, 18, -1);
}

// GetWindowTextW writes a terminating null, so the buffer is one longer than the text and is cut
// back before the conversion.
std::string window_text(HWND h) {
  int n = GetWindowTextLengthW(h);
  std::wstring w(static_cast<size_t>(n) + 1, L'\0');
  GetWindowTextW(h, &w[0], n + 1);
  w.resize(static_cast<size_t>(n));
  return narrow(w);
}

// Text of the selected row, or of the edit part when no row is selected; a missing control gives
// empty text.
std::string combo_text(HWND dlg, int id) {
  HWND c = GetDlgItem(dlg, id);
  if (!c) return std::string();
  LRESULT i = SendMessageW(c, CB_GETCURSEL, 0, 0);
  if (i == CB_ERR) return window_text(c);
  LRESULT n = SendMessageW(c, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0);
  std::wstring w(static_cast<size_t>(n) + 1, L'\0');
  SendMessageW(c, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&w[0]));
  w.resize(static_cast<size_t>(n));
  return narrow(w);
}

// A missing list and a list without a selection both end up as LB_ERR and give empty text; the
// test comes first because LB_ERR is no valid row for the calls below.
std::string list_text(HWND dlg, int id) {
  HWND c = GetDlgItem(dlg, id);
  LRESULT i = c ? SendMessageW(c, LB_GETCURSEL, 0, 0) : LB_ERR;
  if (i == LB_ERR) return std::string();
  LRESULT n = SendMessageW(c, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
  std::wstring w(static_cast<size_t>(n) + 1, L'\0');
  SendMessageW(c, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&w[0]));
  w.resize(static_cast<size_t>(n));
  return narrow(w);
}

std::vector<std::string> localised(const std::vector<std::string>& items) {
  std::vector<std::string> r;
  for (auto& i : items) r.push_back(loc(i));
  return r;
}

// Shows the value control that belongs to the selected property, hides the others.
void show_value_control(HWND dlg) {
  HWND list = GetDlgItem(dlg, g_state.properties_id);
  LRESULT sel = SendMessageW(list, LB_GETCURSEL, 0, 0);
  // The row is capped to entries 0 to 4 of the table: row 2 reads entry 2, row 7 reads entry 4,
  // and no selection reads entry 0.
  int want = kQselectValueControl[sel == LB_ERR ? 0 : std::min<LRESULT>(sel, 4)];
  // At most one control of this range stays visible; command relies on that when it takes the
  // value from the visible one.
  for (int id = 1019; id <= 1028; ++id)
    if (HWND c = GetDlgItem(dlg, id)) ShowWindow(c, id == want ? SW_SHOW : SW_HIDE);
}

void build_qselect(HWND d) {
  const Model& m = app().engine->model();
  // Not passed through loc, because command compares the chosen entry with this same literal to
  // set scope_all.
  std::vector<std::string> scope{"図面全体"};
  if (!app().engine->picked().empty()) scope.push_back("現在の選択");
  label(d, "適用先:", 10, 10, 120);
  combo(d, 1001, 140, 10, 220, scope, false, true);
  // Of the two object-type boxes and the two property lists one is shown: the first in the
  // 2000 and 2007 classes, the second in the 2004 class.
  const bool second = app().engine->version() == VersionClass::v2004;
  g_state.object_type_id = second ? 1003 : 1002;
  g_state.properties_id = second ? 1011 : 1009;
  label(d, loc("オブジェクト タイプ:"), 10, 40, 120);
  combo(d, 1002, 140, 40, 220, localised(kDialogObjectTypes), false, !second);
  combo(d, 1003, 140, 40, 220, localised(kDialogObjectTypes), false, second);
  label(d, loc("プロパティ:"), 10, 70, 120);
  // Both lists are filled and get row 0 selected; they differ only in visibility. The selection
  // must be there before show_value_control reads it further down.
  for (int id : {1009, 1011}) {
    HWND props = control(d, L"LISTBOX", "",
                         (id == g_state.properties_id ? WS_VISIBLE : 0) | WS_BORDER | WS_VSCROLL | LBS_NOTIFY | WS_TABSTOP,
                         140, 70, 220, 90, id);
    for (auto& p : kQselectProperties) SendMessageW(props, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(widen(loc(p)).c_str()));
    SendMessageW(props, LB_SETCURSEL, 0, 0);
  }
  label(d, "演算子:", 10, 170, 120);
  combo(d, 1010, 140, 170, 220, localised(kQselectOperators), false, true);
  label(d, "値:", 10, 200, 120);
  std::vector<std::string> colors{"ByLayer", "ByBlock", "1", "2", "3", "4", "5", "6", "7"};
  std::vector<std::string> layers, ltypes{"ByLayer", "ByBlock", "Continuous"};
  for (auto& l : m.layers) {
    layers.push_back(l.name);
    // A linetype used by several layers is added once. The comparison is case-sensitive, so
    // "CONTINUOUS" would appear beside "Continuous".
    if (std::find(ltypes.begin(), ltypes.end(), l.linetype) == ltypes.end()) ltypes.push_back(l.linetype);
  }
  std::vector<std::string> weights{"ByLayer", "ByBlock", "既定", "0.00", "0.05", "0.09", "0.13", "0.15", "0.18",
                                   "0.20",    "0.25",    "0.30", "0.35", "0.40", "0.50", "0.70", "1.00", "2.11"};
  // The ten value controls 1019 to 1028 lie on the same spot and start hidden. Those without items
  // read back as empty text.
  combo(d, 1019, 140, 200, 220, colors, false, false);
  combo(d, 1020, 140, 200, 220, layers, false, false);
  combo(d, 1021, 140, 200, 220, ltypes, false, false);
  combo(d, 1022, 140, 200, 220, weights, false, false);
  combo(d, 1023, 140, 200, 220, {}, false, false);
  control(d, L"EDIT", "", WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP, 140, 200, 220, 22, 1024);
  for (int id = 1025; id <= 1028; ++id) combo(d, id, 140, 200, 220, {}, false, false);
  // Has to follow the creation of the value controls, since it can show only what GetDlgItem
  // already finds.
  show_value_control(d);
  // WS_GROUP here and on the check box below encloses the two radio buttons in one group, so that
  // choosing one clears the other and leaves the check box alone.
  control(d, L"BUTTON", "新しい選択セットに含める", WS_VISIBLE | BS_AUTORADIOBUTTON | WS_GROUP, 10, 235, 340, 20, 1013);
  control(d, L"BUTTON", "新しい選択セットから除外する", WS_VISIBLE | BS_AUTORADIOBUTTON, 10, 258, 340, 20, 1014);
  CheckRadioButton(d, 1013, 1014, 1013);
  control(d, L"BUTTON", "現在の選択セットに追加", WS_VISIBLE | BS_AUTOCHECKBOX | WS_GROUP, 10, 285, 340, 20, 1036);
  // Identifiers 1 and 2 are IDOK and IDCANCEL: IsDialogMessageW in the main loop turns Enter and
  // Esc into clicks on them.
  control(d, L"BUTTON", "OK", WS_VISIBLE | BS_DEFPUSHBUTTON | WS_TABSTOP, 170, 315, 85, 26, 1);
  control(d, L"BUTTON", loc("キャンセル"), WS_VISIBLE | BS_PUSHBUTTON | WS_TABSTOP, 265, 315, 85, 26, 2);
}

void build_find(HWND d) {
  label(d, "検索する文字列:", 10, 10, 120);
  combo(d, 1001, 140, 10, 230, {}, true, true);
  label(d, "置換後の文字列:", 10, 42, 120);
  combo(d, 1002, 140, 42, 230, {}, true, true);
  control(d, L"BUTTON", "すべて置換", WS_VISIBLE | BS_PUSHBUTTON | WS_TABSTOP, 140, 80, 110, 26, 1007);
  // Starts empty; command writes the number of replaced objects here after each replace-all.
  control(d, L"STATIC", "", WS_VISIBLE, 10, 118, 360, 20, 1028);
  control(d, L"BUTTON", "閉じる", WS_VISIBLE | BS_PUSHBUTTON | WS_TABSTOP, 285, 150, 85, 26, 1);
}

void build_filter(HWND d) {
  bool c2000 = app().engine->version() == VersionClass::v2000;
  // The identifiers depend on the version class. They are kept in g_state so that command looks
  // for the same ones that are used here.
  g_state.ids = c2000 ? kFilterIds2000 : kFilterIds2004;
  const FilterIds& ids = g_state.ids;
  control(d, L"LISTBOX", "", WS_VISIBLE | WS_BORDER | WS_VSCROLL | LBS_NOTIFY, 10, 10, 420, 90, ids.list);
  label(d, loc("オブジェクト タイプ:"), 10, 110, 120);
  combo(d, ids.type, 140, 110, 200, localised(kDialogObjectTypes), false, true);
  const char* axes[] = {"X:", "Y:", "Z:"};
  const int ops[] = {ids.xop, ids.yop, ids.zop}, values[] = {ids.x, ids.y, ids.z};
  // One row per axis, 30 pixels apart: the controls for Y (i = 1) stand at y = 172. The arrays
  // above keep operator, value and axis in the same order.
  for (int i = 0; i < 3; ++i) {
    label(d, axes[i], 10, 142 + i * 30, 30);
    combo(d, ops[i], 50, 142 + i * 30, 80, kFilterOperators, false, true);
    control(d, L"EDIT", "", WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP, 140, 142 + i * 30, 200, 22, values[i]);
  }
  control(d, L"BUTTON", "リストに追加", WS_VISIBLE | BS_PUSHBUTTON | WS_TABSTOP, 10, 240, 120, 26, ids.add);
  HWND clear = control(d, L"BUTTON", "リスト解除", WS_VISIBLE | BS_PUSHBUTTON | WS_TABSTOP, 140, 240, 120, 26, ids.clear);
  HWND list = GetDlgItem(d, ids.list);
  // The last applied lines go into both vectors and the list box in the same order, so applying
  // without a change sends the same filters again.
  for (auto& line : g_filter_lines) {
    g_state.filters.push_back(line.entry);
    g_state.shown.push_back(line.shown);
    SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(widen(line.shown).c_str()));
  }
  // The clear button is enabled only while there are lines; adding and clearing in command keep
  // this up.
  EnableWindow(clear, g_filter_lines.empty() ? FALSE : TRUE);
  control(d, L"BUTTON", "適用", WS_VISIBLE | BS_DEFPUSHBUTTON | WS_TABSTOP, 250, 280, 85, 26, ids.apply);
  control(d, L"BUTTON", loc("キャンセル"), WS_VISIBLE | BS_PUSHBUTTON | WS_TABSTOP, 345, 280, 85, 26, 2);
}

// The dialog ends at once, as a modal dialog does: the command goes on before the click returns,
// so that what is typed next reaches the command line. The window itself goes once the click
// has returned (or sooner, when the next dialog opens).
void finish(HWND d, bool ok) {
  App& a = app();
  // Only the current dialog may finish, and only once: a second click or WM_CLOSE while the window
  // waits for its end would call finish_dialog again.
  if (a.dialog != d || a.dialog_closing) return;
  // Set before the engine goes on, so that a refresh knows this window is done even when the
  // engine already asks for another dialog.
  a.dialog_closing = true;
  g_state.result.ok = ok;
  // Without a title the hidden window is no longer found by a search for it.
  SetWindowTextW(d, L"");
  // Enabled before the dialog is hidden: Windows would otherwise pass the activation to some other
  // window, as a disabled owner cannot take it.
  EnableWindow(a.main, TRUE);
  ShowWindow(d, SW_HIDE);
  a.engine->finish_dialog(g_state.result);
  PostMessageW(d, kFinish, 0, 0);
}

// The same number means different controls in different dialogs (1001 is the scope box in one and
// the search text in another), hence the switch on kind. The notification code is tested because
// controls send other notifications too.
void command(HWND d, int id, int code) {
  switch (g_state.kind) {
    case DialogKind::qselect:
      if (id == g_state.properties_id && code == LBN_SELCHANGE) show_value_control(d);
      if (id == 1 && code == BN_CLICKED) {
        DialogResult& r = g_state.result;
        r.scope_all = combo_text(d, 1001) == "図面全体";
        r.object_type = combo_text(d, g_state.object_type_id);
        r.property = list_text(d, g_state.properties_id);
        r.op = combo_text(d, 1010);
        for (int v = 1019; v <= 1028; ++v) {
          HWND c = GetDlgItem(d, v);
          // IsWindowVisible takes the parent into account, so this must run before finish hides
          // the dialog. 1024 is a plain edit field and has no list to ask.
          if (c && IsWindowVisible(c)) r.value = v == 1024 ? window_text(c) : combo_text(d, v);
        }
        r.exclude = IsDlgButtonChecked(d, 1014) == BST_CHECKED;
        r.append = IsDlgButtonChecked(d, 1036) == BST_CHECKED;
        finish(d, true);
      }
      if (id == 2 && code == BN_CLICKED) finish(d, false);
      break;
    case DialogKind::find:
      if (id == 1007 && code == BN_CLICKED) {
        int n = app().engine->find_replace_all(window_text(GetDlgItem(d, 1001)), window_text(GetDlgItem(d, 1002)));
        SetWindowTextW(GetDlgItem(d, 1028),
                       widen(loc("文字列の置換を終了、" + std::to_string(n) + " 個のオブジェクトを置換しました。")).c_str());
        // The dialog stays open after replacing, so finish does not run and the changed drawing
        // has to be redrawn from here.
        app().refresh();
      }
      // This dialog has no button 2; the identifier arrives when Esc is pressed. Both count as a
      // normal end, whereas WM_CLOSE ends with ok = false.
      if ((id == 1 || id == 2) && code == BN_CLICKED) finish(d, true);
      break;
    case DialogKind::filter: {
      const FilterIds& ids = g_state.ids;
      HWND list = GetDlgItem(d, ids.list);
      if (id == ids.add && code == BN_CLICKED) {
        // Row 0 of the type box stands for every object type and leaves the type empty.
        std::string type = SendMessageW(GetDlgItem(d, ids.type), CB_GETCURSEL, 0, 0) > 0 ? combo_text(d, ids.type) : "";
        std::string entry = type;
        std::string shown = type.empty() ? loc("すべてのオブジェクト") : loc("オブジェクト = ") + type;
        const int ops[] = {ids.xop, ids.yop, ids.zop}, values[] = {ids.x, ids.y, ids.z};
        const char* axes[] = {"X", "Y", "Z"};
        // An entry is the type followed by operator and value for X, Y and Z, joined by "|". With
        // no type, operator "=" and 5 for X, and Y and Z blank, it is "|=|5||||". An operator
        // without a value is dropped.
        for (int i = 0; i < 3; ++i) {
          std::string op = combo_text(d, ops[i]), value = trim(window_text(GetDlgItem(d, values[i])));
          entry += "|" + (value.empty() ? std::string() : op) + "|" + value;
          if (!value.empty()) shown += std::string("  ") + axes[i] + " " + op + " " + value;
        }
        g_state.filters.push_back(entry);
        g_state.shown.push_back(shown);
        SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(widen(shown).c_str()));
        EnableWindow(GetDlgItem(d, ids.clear), TRUE);
      }
      if (id == ids.clear && code == BN_CLICKED) {
        // Clears only this dialog's lines. g_filter_lines changes on apply alone, so cancelling
        // afterwards brings the earlier list back next time.
        SendMessageW(list, LB_RESETCONTENT, 0, 0);
        g_state.filters.clear();
        g_state.shown.clear();
        EnableWindow(GetDlgItem(d, ids.clear), FALSE);
      }
      if (id == ids.apply && code == BN_CLICKED) {
        g_state.result.filters = g_state.filters;
        g_filter_lines.clear();
        for (size_t i = 0; i < g_state.filters.size() && i < g_state.shown.size(); ++i)
          g_filter_lines.push_back({g_state.filters[i], g_state.shown[i]});
        finish(d, true);
      }
      if (id == 2 && code == BN_CLICKED) finish(d, false);
      break;
    }
    default: break;
  }
}

LRESULT CALLBACK dialog_proc(HWND d, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_COMMAND: command(d, LOWORD(wp), HIWORD(wp)); return 0;
    // Answered here because DefWindowProcW would destroy the window at once, before the engine
    // heard of the cancel.
    case WM_CLOSE: finish(d, false); return 0;
    case kFinish:
      // dialog_closing is set by now, so this refresh destroys the window.
      app().refresh();
      return 0;
  }
  return DefWindowProcW(d, msg, wp, lp);
}

}  // namespace

// Returns null for a kind without a dialog or when the window cannot be created; the main window
// then stays enabled. The caller keeps the handle in App::dialog, which finish checks.
HWND create_command_dialog(DialogKind kind) {
  static bool registered = false;
  if (!registered) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = dialog_proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    wc.lpszClassName = kDialogClass;
    RegisterClassW(&wc);
    registered = true;
  }
  // Must precede the builders, which store identifiers and filter lines in it.
  g_state = DialogState{};
  g_state.kind = kind;
  bool c2000 = app().engine->version() == VersionClass::v2000;
  std::string title;
  int w = 380, h = 390;
  switch (kind) {
    case DialogKind::qselect: title = c2000 ? "ｸｲｯｸ選択" : "クイック選択"; break;
    case DialogKind::find:
      title = c2000 ? "文字の検索/置換" : "検索と置換";
      h = 230;
      break;
    case DialogKind::filter:
      title = c2000 ? "ｵﾌﾞｼﾞｪｸﾄ選択ﾌｨﾙﾀ" : "オブジェクト選択フィルタ";
      w = 460;
      h = 360;
      break;
    default: return nullptr;
  }
  // The title comes last, so that a search by title finds the dialog only with all its controls.
  HWND d = CreateWindowExW(WS_EX_DLGMODALFRAME, kDialogClass, L"", WS_POPUP | WS_CAPTION | WS_SYSMENU, 200, 150, w, h,
                           app().main, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (!d) return nullptr;
  if (kind == DialogKind::qselect) build_qselect(d);
  if (kind == DialogKind::find) build_find(d);
  if (kind == DialogKind::filter) build_filter(d);
  SetWindowTextW(d, widen(title).c_str());
  // Modal to the main window, as the application's own dialogs are.
  EnableWindow(app().main, FALSE);
  ShowWindow(d, SW_SHOW);
  SetForegroundWindow(d);
  return d;
}

void destroy_command_dialog() {
  App& a = app();
  // The owner is enabled first, so that it takes the activation back.
  if (a.main) EnableWindow(a.main, TRUE);
  // A kFinish still waiting for this window is dropped with it, so it cannot reach the next
  // dialog.
  if (a.dialog) DestroyWindow(a.dialog);
  a.dialog = nullptr;
  a.dialog_closing = false;
  a.dialog_kind = DialogKind::none;
  g_state = DialogState{};
}

}  // namespace cadsim::win
