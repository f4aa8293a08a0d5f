// Drawing files, scripts, DXF output and insertion.
#include <cmath>

#include "dxf.h"
#include "engine.h"
#include "text.h"

namespace cadsim {

namespace {
constexpr double kPi = 3.14159265358979323846;

// Trimming comes before the quotes are removed, so spaces inside the quotes stay part of the name.
std::string strip_quotes(const std::string& s) { return replace_all(trim(s), "\"", ""); }

// Brings an option answer to the form the commands compare with: "_dxf" and " dxf " both become
// "DXF".
std::string upper_key(const std::string& s) {
  std::string t = upper_ascii(trim(s));
  while (!t.empty() && t[0] == '_') t.erase(0, 1);
  return t;
}

// A dot counts only behind the last separator, so "v1.2/plan" has no extension while
// "v1.2/plan.dwg" has one.
bool has_extension(const std::string& path) {
  size_t slash = path.find_last_of("\\/");
  size_t dot = path.find_last_of('.');
  return dot != std::string::npos && (slash == std::string::npos || dot > slash);
}

// Only the last extension is cut: "dir/plan.v2.dwg" gives "plan.v2".
std::string base_name(const std::string& path) {
  size_t slash = path.find_last_of("\\/");
  std::string n = slash == std::string::npos ? path : path.substr(slash + 1);
  size_t dot = n.find_last_of('.');
  return dot == std::string::npos ? n : n.substr(0, dot);
}
}  // namespace

// An extension the user typed is kept even if it differs from ext: "plan.txt" stays as it is when
// ".dwg" is passed. The dot is part of ext.
std::string Engine::with_extension(const std::string& path, const std::string& ext) const {
  return has_extension(path) ? path : path + ext;
}

// Builds the default model and lays the options over it, without touching model_. The LT entry for
// VERSION is added before the read-only loop, so that loop can find it too. Names in
// options_.read_only that the model does not have are passed over.
Model Engine::fresh_model() const {
  Model m = make_default_model();
  m.set_raw("ACADVER", options_.acadver.empty() ? default_acadver(options_.version) : options_.acadver);
  if (options_.edition == Edition::lt) {
    SysVar v;
    v.type = VarType::text;
    v.read_only = true;
    v.value = options_.lt_version.empty() ? default_lt_version(options_.version) : options_.lt_version;
    m.vars["VERSION"] = v;
  }
  for (auto& name : options_.read_only)
    if (SysVar* v = m.var(name)) v->read_only = true;
  if (options_.fixed_text_height) m.styles.front().height = *options_.fixed_text_height;
  return m;
}

void Engine::new_drawing() {
  // Settings kept across drawings, as the application keeps them.
  Model m = fresh_model();
  // These values have to be read from the old model before model_ is replaced in the next step.
  for (const char* keep : {"FILEDIA", "PROXYNOTICE", "MODEMACRO", "CMDECHO", "PICKFIRST"}) m.set_raw(keep, model_.get(keep));
  model_ = m;
  // Undo steps and both selections belong to the old drawing. Entity ids kept from it could name
  // other objects in the new one.
  undo_.clear();
  undo_group_open_ = false;
  previous_.clear();
  picked_.clear();
  file_name_ = "Drawing" + std::to_string(++drawing_count_) + ".dwg";
  // An untitled drawing makes save_to_name offer the drawing folder and keeps SAVE from treating
  // an existing file as its own.
  titled_ = false;
  // Comes last because it has to see the new file name and title state; cmd_open calls it again
  // after changing them.
  refresh_read_only_vars();
}

// Writes DXF text whatever the extension of path is, and cmd_open reads it back with read_dxf. The
// null pointer stands for no object selection, so the whole drawing goes out.
bool Engine::write_drawing(const std::string& path) {
  return files_.write(path, write_dxf(model_, nullptr, std::to_string(static_cast<int>(options_.version)), 16));
}

static bool file_dialogs_on(Engine& e) { return e.model().get("FILEDIA") == "1"; }

void Engine::cmd_new() {
  if (file_dialogs_on(*this)) {
    print("ファイル ダイアログはこの環境では開けません。FILEDIA を 0 にしてください。");
    return;
  }
  std::string t = strip_quotes(ask_text("テンプレート ファイル名を入力 または [. (なし)] <acadiso.dwt>: ", InputKind::value, true));
  if (t.empty() || t == ".") {
    new_drawing();
    return;
  }
  std::string text;
  DxfContent content;
  // The template is read and parsed before new_drawing runs, so a bad name leaves the current
  // drawing as it was.
  if (!files_.exists(t) || !files_.read(t, text) || !read_dxf(text, content)) {
    print("ファイル \"" + t + "\" が見つかりません。");
    return;
  }
  new_drawing();
  // Layers the fresh model already has keep their default settings; only names it lacks come from
  // the template. The drawing stays untitled, so saving does not offer the template's name.
  for (auto& l : content.layers)
    if (!model_.find_layer(l.name)) model_.layers.push_back(l);
  for (auto& e : content.entities) model_.add(e);
}

void Engine::cmd_open() {
  if (file_dialogs_on(*this)) {
    print("ファイル ダイアログはこの環境では開けません。FILEDIA を 0 にしてください。");
    return;
  }
  std::string path =
      strip_quotes(ask_text("開く図面のファイル名を入力 <" + model_.get("DWGNAME") + ">: ", InputKind::value, true));
  if (path.empty()) return;
  path = with_extension(path, ".dwg");
  std::string text;
  DxfContent content;
  if (!files_.exists(path) || !files_.read(path, text)) {
    print("ファイル \"" + path + "\" が見つかりません。");
    return;
  }
  // Every failure returns before new_drawing, which discards the current drawing and its undo
  // steps.
  if (!read_dxf(text, content)) {
    print("ファイル \"" + path + "\" は有効な図面ファイルではありません。");
    return;
  }
  new_drawing();
  // Takes back the number new_drawing has just used, since the opened file brings its own name.
  // With a count of 1 it goes to 2 and back to 1, and the next new drawing is Drawing2.
  --drawing_count_;
  for (auto& l : content.layers) {
    // Here the file wins over the defaults: a layer of the same name is overwritten, unlike in
    // cmd_new. Styles are treated the same way below.
    if (Layer* old = model_.find_layer(l.name)) *old = l;
    else model_.layers.push_back(l);
  }
  for (auto& s : content.styles) {
    if (TextStyle* old = model_.find_style(s.name)) *old = s;
    else model_.styles.push_back(s);
  }
  for (auto& e : content.entities) model_.add(e);
  file_name_ = path;
  titled_ = true;
  refresh_read_only_vars();
}

// The name prompt of SAVE and SAVEAS, the replace question and the writing.
void Engine::save_to_name(const std::string& command) {
  std::string def = titled_ ? file_name_ : options_.drawing_dir + file_name_;
  std::string path = strip_quotes(ask_text("図面の名前を付けて保存 <" + def + ">: ", InputKind::value, true));
  if (path.empty()) path = def;
  path = with_extension(path, ".dwg");
  // SAVE may overwrite the drawing's own file without asking. SAVEAS asks about any existing file,
  // and so does SAVE under another name or for an untitled drawing.
  bool same = titled_ && iequals(path, file_name_);
  if (files_.exists(path) && !(command == "SAVE" && same)) {
    print("ファイル \"" + path + "\" は既に存在します。");
    if (!ask_yes_no("置き換えますか? [はい(Y)/いいえ(N)] <N>: ")) return;
  }
  if (!write_drawing(path)) {
    print("ファイル \"" + path + "\" に書き込めません。");
    return;
  }
  // The name and title change only after the write succeeded, so a failed or refused save leaves
  // the drawing under its old name.
  file_name_ = path;
  titled_ = true;
  refresh_read_only_vars();
}

void Engine::cmd_save() {
  if (file_dialogs_on(*this)) {
    print("ファイル ダイアログはこの環境では開けません。FILEDIA を 0 にしてください。");
    return;
  }
  save_to_name("SAVE");
}

void Engine::cmd_saveas() {
  if (file_dialogs_on(*this)) {
    print("ファイル ダイアログはこの環境では開けません。FILEDIA を 0 にしてください。");
    return;
  }
  std::string year = std::to_string(static_cast<int>(options_.version));
  print("現在のファイル形式: AutoCAD " + year + " 図面");
  for (;;) {
    std::string f = upper_key(ask_text("ファイル形式を入力 [R14(LT98&LT97)/2000(LT2000)/2004(LT2004)/Standards(S)/DXF(DXF)/"
                                       "Template(T)] <" + year + ">: ",
                                       InputKind::keyword));
    if (f.empty() || f == "R14" || f == "2000" || f == "2004" || f == "2007" || f == "S" || f == "DXF" || f == "T") break;
    print("無効なオプション キーワードです。");
  }
  save_to_name("SAVEAS");
}

void Engine::cmd_script() {
  std::string def = options_.drawing_dir + base_name(file_name_) + ".scr";
  std::string path = strip_quotes(ask_text("スクリプト ファイル名を入力 <" + def + ">: ", InputKind::value, true));
  if (path.empty()) path = def;
  path = with_extension(path, ".scr");
  std::string text;
  if (!files_.exists(path) || !files_.read(path, text)) {
    print("スクリプト ファイル \"" + path + "\" が見つかりません。");
    return;
  }
  // The pair "\r\n" has to be replaced first. Turning "\n" into "\r" before that would make two
  // returns of one line end, and the second would act as an extra Enter.
  text = replace_all(replace_all(text, "\r\n", "\r"), "\n", "\r");
  // Ends the last line with a return, so that it is entered and does not run together with script
  // text added later.
  if (!text.empty() && text.back() != '\r') text += '\r';
  // The commands are only queued here, behind script text that is still waiting.
  pending_script_ += text;
}

void Engine::cmd_dxfout() {
  if (file_dialogs_on(*this)) {
    print("ファイル ダイアログはこの環境では開けません。FILEDIA を 0 にしてください。");
    return;
  }
  std::string def = options_.drawing_dir + base_name(file_name_) + ".dxf";
  std::string path = strip_quotes(ask_text("ファイル名を入力 <" + def + ">: ", InputKind::value, true));
  if (path.empty()) path = def;
  path = with_extension(path, ".dxf");
  std::vector<int> objects;
  // Kept apart from the list because an empty selection must not turn into the null pointer, which
  // stands for the whole drawing.
  bool use_objects = false;
  std::string version = options_.version == VersionClass::v2000 ? "2000" : "2004";
  int precision = 16;
  // Objects and version lead back to this prompt, so both can be set in one run. Enter or a
  // precision from 0 to 16 ends it, and Enter keeps 16.
  for (;;) {
    std::string t = upper_key(
        ask_text("小数点以下の精度を入力 (0 から 16) または [オブジェクト(O)/バイナリ(B)/バージョン(V)] <16>: ",
                 InputKind::keyword));
    long n;
    if (t == "O" || t == "OBJECTS") {
      objects = ask_selection(false);
      use_objects = true;
      continue;
    }
    if (t == "V" || t == "VERSION") {
      for (;;) {
        std::string v = upper_key(ask_text("バージョンを入力 [R12/2000/2004/2007] <" + version + ">: ", InputKind::keyword));
        if (v.empty()) break;
        // An empty code marks a version the writer does not know, so version only ever changes to
        // one it can write.
        if (!dxf_version_code(v).empty()) {
          version = v;
          break;
        }
        print("無効なバージョンです。");
      }
      continue;
    }
    if (t == "B" || t == "BINARY") {
      print("バイナリ形式では書き出せません。");
      continue;
    }
    if (t.empty()) break;
    if (parse_int(t, n) && n >= 0 && n <= 16) {
      precision = static_cast<int>(n);
      break;
    }
    print("値は 0 から 16 の間で指定してください。");
  }
  // Repeats until the file is written or the user declines to replace it. After a failed write,
  // Enter tries the same path again, and a new name goes through the exists question too. The
  // drawing's own name is not changed by the export.
  for (;;) {
    if (files_.exists(path)) {
      print("ファイル \"" + path + "\" は既に存在します。");
      if (!ask_yes_no("置き換えますか? [はい(Y)/いいえ(N)] <N>: ")) return;
    }
    if (files_.write(path, write_dxf(model_, use_objects ? &objects : nullptr, version, precision))) return;
    print("ファイル \"" + path + "\" に書き込めません。");
    std::string again =
        strip_quotes(ask_text("図面に名前を付けて書き出すファイル名を入力 <" + path + ">: ", InputKind::value, true));
    if (!again.empty()) path = with_extension(again, ".dxf");
  }
}

void Engine::cmd_insert() {
  std::string name = strip_quotes(ask_text("ブロック名を入力 または [?]: ", InputKind::value, true));
  if (name.empty()) return;
  if (name[0] == '*') name = trim(name.substr(1));
  std::string path = name;
  // Without an extension the .dwg file is preferred and .dxf is the fallback; the message below
  // still shows the name as typed.
  if (!has_extension(path)) path = files_.exists(path + ".dwg") ? path + ".dwg" : path + ".dxf";
  std::string text;
  if (!files_.exists(path) || !files_.read(path, text)) {
    print("\"" + name + "\": 見つかりません。");
    return;
  }
  DxfContent content;
  if (!read_dxf(text, content)) {
    print("ファイル \"" + path + "\" は有効な図面ファイルではありません。");
    return;
  }
  Point at;
  for (;;) {
    PointAnswer a = ask_point("挿入位置を指定 または [基点(B)/尺度(S)/回転(R)]: ", {"B", "S", "R"});
    if (a.kind == PointAnswer::k_point) {
      at = a.p;
      break;
    }
  }
  double scale = 1, rotation = 0;
  DistAnswer s = ask_distance("尺度を指定 <1>: ", at, {}, true);
  // A scale of 0 would collapse every point onto the insertion point, so it is ignored and 1 stays
  // in force.
  if (s.kind == DistAnswer::k_value && s.value != 0) scale = s.value;
  for (;;) {
    std::string r = trim(ask_text("回転角度を指定 <0>: "));
    double d;
    if (r.empty()) break;
    if (parse_real(r, d)) {
      rotation = d;
      break;
    }
    print("角度を指定してください。");
  }
  // Layers the drawing already has keep their own settings, so inserted entities take on the look
  // of the layer of that name here.
  for (auto& l : content.layers)
    if (!model_.find_layer(l.name)) model_.layers.push_back(l);
  double c = std::cos(rotation * kPi / 180), sn = std::sin(rotation * kPi / 180);
  // The file's entities are added one by one, not as a single block object.
  for (auto e : content.entities) {
    // An entity may name a layer that the file's layer list does not hold, so the layer is created
    // to keep the reference valid.
    if (!model_.find_layer(e.layer)) model_.layers.push_back(Layer{e.layer});
    for (auto& p : e.points) {
      double x = p.x * scale, y = p.y * scale;
      // Scales, then rotates about the file's origin, then moves that origin to the insertion
      // point. With the point (10,0), scale 2 and 90 degrees, (1,0) becomes (2,0), then (0,2), and
      // ends at (10,2). Height z is only scaled and moved.
      p = Point{at.x + x * c - y * sn, at.y + x * sn + y * c, at.z + p.z * scale};
    }
    e.radius *= scale;
    e.height *= scale;
    // Turning the anchor point does not turn the writing itself, so the angle is added here, in
    // degrees like the prompt.
    if (e.type == EntityType::text) e.rotation += rotation;
    model_.add(e);
  }
}

}  // namespace cadsim
