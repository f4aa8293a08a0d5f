// The command-line layer command and its layer states.
#include <algorithm>

#include "engine.h"
#include "layer_state.h"
#include "text.h"

namespace cadsim {

// Declared outside the unnamed namespace on purpose: inside it, this would name a separate
// function local to the file, and the link to the real one would fail.
std::string canonical_linetype(const std::string& name);

namespace {

// This helper and strip_quotes also exist in commands_file.cpp. The unnamed namespaces keep the
// copies apart, so a change to one does not reach the other.
std::string upper_key(const std::string& s) {
  std::string t = upper_ascii(trim(s));
  while (!t.empty() && t[0] == '_') t.erase(0, 1);
  return t;
}

std::string strip_quotes(const std::string& s) { return replace_all(trim(s), "\"", ""); }

// The comma is refused because name lists are split at it, and "*" and "?" because apply reads
// names as wildcard patterns. Spaces inside a name are allowed.
bool valid_layer_name(const std::string& n) {
  return !n.empty() && n.find_first_of("<>/\\\":;?*|,=`") == std::string::npos;
}

}  // namespace

void Engine::cmd_layer() {
  print("現在の画層: \"" + model_.get("CLAYER") + "\"");
  // Enter stands for the current layer. CLAYER is read at each call, so a layer made or set
  // earlier in the same run is the one offered.
  auto names_or_current = [&](const std::string& prompt) {
    std::string t = trim(ask_text(prompt + " <" + model_.get("CLAYER") + ">: ", InputKind::value, true));
    return t.empty() ? model_.get("CLAYER") : t;
  };
  // Runs f on each layer that matches an item of the comma list: "WALL*,DIM" reaches all layers
  // starting with WALL, and DIM. Items without a match are reported one by one and do not stop the
  // rest. A layer matching two items gets f twice, so f should set a value and not toggle it. It
  // must not add or remove layers, as the loop is walking that vector.
  auto apply = [&](const std::string& list, auto f) {
    for (auto& raw : split(list, ',')) {
      std::string name = trim(raw);
      if (name.empty()) continue;
      bool any = false;
      for (auto& l : model_.layers)
        if (wild_match(name, l.name)) {
          f(l);
          any = true;
        }
      if (!any) print("画層 \"" + name + "\" が見つかりません。");
    }
  };
  // Each option returns to this prompt, and only Enter leaves the command. Changes are made at
  // once, so leaving does not undo them.
  for (;;) {
    std::string kw = upper_key(ask_text(
        "オプションを入力 [?/作成(M)/設定(S)/新規作成(N)/オン(ON)/オフ(OFF)/色(C)/線種(L)/線の太さ(LW)/印刷(P)/"
        "フリーズ(F)/フリーズ解除(T)/ロック(LO)/ロック解除(U)/状態(A)]: ",
        InputKind::keyword));
    if (kw.empty()) return;
    if (kw == "?") {
      std::string pattern = trim(ask_text("一覧表示する画層名を入力 <*>: "));
      if (pattern.empty()) pattern = "*";
      print("画層名            状態     色   線種");
      for (auto& l : model_.layers)
        if (wild_match(pattern, l.name))
          print(l.name + "  " + (l.on ? "オン" : "オフ") + (l.frozen ? " フリーズ" : "") + (l.locked ? " ロック" : "") +
                "  " + std::to_string(l.color) + "  " + l.linetype);
      continue;
    }
    if (kw == "M" || kw == "MAKE") {
      std::string name = trim(ask_text("作成する画層名を入力 <" + model_.get("CLAYER") + ">: ", InputKind::value, true));
      if (name.empty()) continue;
      if (!valid_layer_name(name)) {
        print("画層名が無効です。");
        continue;
      }
      // An existing layer is reused with its colour and linetype, so making a layer twice does not
      // reset it.
      Layer* l = model_.find_layer(name);
      if (!l) {
        model_.layers.push_back(Layer{name});
        // The pointer is fetched after push_back, since growing the vector may move its layers.
        l = &model_.layers.back();
      }
      // The current layer must not be frozen. Set and Freeze keep the same rule by refusing, while
      // Make thaws the layer.
      l->frozen = false;
      // Stores the layer's own spelling, which may differ from the typed one.
      model_.set_raw("CLAYER", l->name);
      continue;
    }
    if (kw == "S" || kw == "SET") {
      // An unknown name asks again; a frozen layer gets a message and goes back to the options,
      // with the current layer unchanged.
      for (;;) {
        std::string name = trim(ask_text("現在層にする画層名を入力 または <オブジェクトを選択>: ", InputKind::value, true));
        if (name.empty()) break;
        Layer* l = model_.find_layer(name);
        if (!l) {
          print("画層 \"" + name + "\" が見つかりません。");
          continue;
        }
        if (l->frozen) print("フリーズされた画層は現在層にできません。");
        else model_.set_raw("CLAYER", l->name);
        break;
      }
      continue;
    }
    if (kw == "N" || kw == "NEW") {
      std::string list = ask_text("新規作成する画層名のリストを入力: ", InputKind::value, true);
      for (auto& raw : split(list, ',')) {
        std::string name = trim(raw);
        if (name.empty()) continue;
        if (!valid_layer_name(name)) print("画層名が無効です。");
        else if (!model_.find_layer(name)) model_.layers.push_back(Layer{name});
      }
      continue;
    }
    if (kw == "ON" || kw == "OFF" || kw == "F" || kw == "FREEZE" || kw == "T" || kw == "THAW" || kw == "LO" ||
        kw == "LOCK" || kw == "U" || kw == "UNLOCK") {
      // ON and OFF share their first letter and are compared in full. For the others one letter is
      // enough, because the condition above lets only F, T, LO, U and their long forms in.
      const char* verb = kw == "ON"    ? "オンにする"
                         : kw == "OFF" ? "オフにする"
                         : kw[0] == 'F' ? "フリーズする"
                         : kw[0] == 'T' ? "フリーズ解除する"
                         : kw[0] == 'L' ? "ロックする"
                                        : "ロック解除する";
      std::string list = ask_text(std::string(verb) + "画層名のリストを入力: ", InputKind::value, true);
      std::string current = model_.get("CLAYER");
      apply(list, [&](Layer& l) {
        if (kw == "ON") l.on = true;
        else if (kw == "OFF") l.on = false;
        else if (kw[0] == 'F') {
          // The test is made for each layer, so freezing "*" freezes all but the current one and
          // prints the refusal once.
          if (iequals(l.name, current)) print("現在の画層はフリーズできません。");
          else l.frozen = true;
        } else if (kw[0] == 'T') l.frozen = false;
        else if (kw == "LO" || kw == "LOCK") l.locked = true;
        else l.locked = false;
      });
      continue;
    }
    if (kw == "C" || kw == "COLOR") {
      for (;;) {
        std::string c = trim(ask_text("色の英語名または番号 (1-255) を入力: "));
        if (c.empty()) break;
        int n = parse_color(c);
        // parse_color gives 0 for input it cannot read, so 0 is never stored as a layer colour
        // here.
        if (!n) {
          print("色が無効です。");
          continue;
        }
        std::string list = names_or_current("色 " + color_name(n) + " を設定する画層名を入力");
        apply(list, [&](Layer& l) { l.color = n; });
        break;
      }
      continue;
    }
    if (kw == "L" || kw == "LTYPE") {
      std::string t = trim(ask_text("ロードする線種名を入力 または [?] <Continuous>: "));
      if (t.empty()) t = "Continuous";
      std::string lt = canonical_linetype(t);
      // ByLayer and ByBlock make an entity take its linetype from elsewhere. A layer is where such
      // a lookup ends, so it needs a real linetype.
      if (lt.empty() || lt == "ByLayer" || lt == "ByBlock") {
        print("線種 \"" + t + "\" が見つかりません。");
        continue;
      }
      std::string list = names_or_current("線種 \"" + lt + "\" を設定する画層名を入力");
      apply(list, [&](Layer& l) { l.linetype = lt; });
      continue;
    }
    if (kw == "LW" || kw == "LWEIGHT") {
      for (;;) {
        std::string w = trim(ask_text("線の太さを入力 (0.0mm - 2.11mm): "));
        if (w.empty()) break;
        int h = parse_lineweight_mm(w);
        // The value -100 marks unreadable input and asks again. Other negative values are accepted
        // and shown as the default width, while the rest are hundredths of a millimetre: 25 is
        // shown as 0.25mm.
        if (h == -100) {
          print("線の太さが無効です。");
          continue;
        }
        std::string shown = h < 0 ? std::string("既定") : format_fixed(h / 100.0, 2) + "mm";
        std::string list = names_or_current("線の太さ " + shown + " を設定する画層名を入力");
        apply(list, [&](Layer& l) { l.lineweight = h; });
        break;
      }
      continue;
    }
    if (kw == "P" || kw == "PLOT") {
      // Enter at the first prompt means plotting is on, so only N or NO changes this.
      bool plot = true;
      for (;;) {
        std::string p = upper_key(ask_text("印刷設定を入力 [印刷する(P)/印刷しない(N)] <印刷する>: ", InputKind::keyword));
        if (p.empty() || p == "P" || p == "PLOT") break;
        if (p == "N" || p == "NO") {
          plot = false;
          break;
        }
        print("無効なオプション キーワードです。");
      }
      std::string list = names_or_current("印刷設定を変更する画層名を入力");
      apply(list, [&](Layer& l) { l.plot = plot; });
      continue;
    }
    if (kw == "A" || kw == "STATE") {
      // Runs its own option loop; Enter there comes back to the layer options and does not end the
      // command.
      layer_states();
      continue;
    }
    print("無効なオプション キーワードです。");
  }
}

void Engine::layer_states() {
  // Looks a state up without regard to case and gives null if there is none. The pointer leads
  // into model_.layer_states, so it must not be used after a state has been added or erased.
  auto find_state = [&](const std::string& name) -> LayerState* {
    for (auto& s : model_.layer_states)
      if (iequals(s.name, name)) return &s;
    return nullptr;
  };
  for (;;) {
    std::string kw = upper_key(ask_text(
        "オプションを入力 [?/保存(S)/復元(R)/編集(E)/名前変更(N)/削除(D)/読み込み(I)/書き出し(EX)] <終了>: ",
        InputKind::keyword));
    if (kw.empty()) return;
    if (kw == "?") {
      if (model_.layer_states.empty()) print("画層状態はありません。");
      for (auto& s : model_.layer_states) print(s.name);
      continue;
    }
    if (kw == "S" || kw == "SAVE") {
      std::string name = trim(ask_text("保存する新しい画層状態名を入力: ", InputKind::value, true));
      if (name.empty()) continue;
      // The question comes only for a name already in use, and refusing it goes back to the
      // options with the old state intact.
      if (find_state(name) &&
          !ask_yes_no("画層状態 \"" + name + "\" は既に存在します。上書きしますか? [はい(Y)/いいえ(N)] <N>: "))
        continue;
      for (;;) {
        std::string p = trim(ask_text(
            "復元するプロパティを入力 [オン/オフ(O)/フリーズ/フリーズ解除(F)/ロック/ロック解除(L)/印刷(P)/色(C)/"
            "線種(LT)/線の太さ(LW)] <終了>: ",
            InputKind::keyword));
        if (p.empty()) break;
      }
      // The layers are taken as they stand after all questions are answered. A state of the same
      // name is overwritten in its place, so the list never gains a second one from saving.
      LayerState st{name, model_.layers, 511};
      if (LayerState* old = find_state(name)) *old = st;
      else model_.layer_states.push_back(st);
      continue;
    }
    if (kw == "R" || kw == "RESTORE") {
      for (;;) {
        std::string name = trim(ask_text("復元する画層状態名を入力 [?]: ", InputKind::value, true));
        if (name.empty()) break;
        // Listing the states or giving an unknown name asks again; Enter leaves without restoring.
        if (name == "?") {
          for (auto& s : model_.layer_states) print(s.name);
          continue;
        }
        LayerState* st = find_state(name);
        if (!st) {
          print("画層状態 \"" + name + "\" が見つかりません。");
          continue;
        }
        // Works on the whole model and overwrites current layer settings without a question.
        restore_layer_state(model_, *st);
        print("画層状態 \"" + st->name + "\" を復元しました。");
        break;
      }
      continue;
    }
    if (kw == "D" || kw == "DELETE") {
      std::string name = trim(ask_text("削除する画層状態名を入力: ", InputKind::value, true));
      if (name.empty()) continue;
      auto& v = model_.layer_states;
      // Searches by iterator and not through find_state, because erase needs the position in the
      // vector.
      auto it = std::find_if(v.begin(), v.end(), [&](const LayerState& s) { return iequals(s.name, name); });
      if (it == v.end()) print("画層状態 \"" + name + "\" が見つかりません。");
      else v.erase(it);
      continue;
    }
    if (kw == "N" || kw == "RENAME") {
      std::string from = trim(ask_text("名前を変更する画層状態名を入力: ", InputKind::value, true));
      LayerState* st = find_state(from);
      if (!st) {
        // Enter reaches this branch too, and then it returns to the options without a message.
        if (!from.empty()) print("画層状態 \"" + from + "\" が見つかりません。");
        continue;
      }
      std::string to = trim(ask_text("新しい画層状態名を入力: ", InputKind::value, true));
      // Changes the stored state in place, so its position in the list and its layer settings
      // stay. Enter keeps the old name.
      if (!to.empty()) st->name = to;
      continue;
    }
    if (kw == "E" || kw == "EDIT") {
      print("画層状態の編集はこのコマンドでは行えません。");
      continue;
    }
    if (kw == "I" || kw == "IMPORT") {
      std::string path = strip_quotes(ask_text("読み込むファイル名を入力: ", InputKind::value, true));
      if (path.empty()) continue;
      path = with_extension(path, ".las");
      std::string text;
      LayerState st;
      if (!files_.exists(path) || !files_.read(path, text)) {
        print("ファイル \"" + path + "\" が見つかりません。");
        continue;
      }
      // Parsing fills a local state, so a file that fails here leaves the stored states untouched.
      if (!parse_layer_state(text, st)) {
        print("ファイル \"" + path + "\" は画層状態ファイルではありません。");
        continue;
      }
      // The name comes from the file's contents, not from its path. A stored state of that name is
      // replaced without the question that Save asks.
      if (LayerState* old = find_state(st.name)) *old = st;
      else model_.layer_states.push_back(st);
      print("画層状態 \"" + st.name + "\" を読み込みました。");
      continue;
    }
    if (kw == "EX" || kw == "EXPORT") {
      std::string name = trim(ask_text("書き出す画層状態名を入力: ", InputKind::value, true));
      if (name.empty()) continue;
      LayerState* st = find_state(name);
      if (!st) {
        print("画層状態 \"" + name + "\" が見つかりません。");
        continue;
      }
      // Uses the stored spelling of the name, which may differ in case from the typed one.
      std::string def = options_.drawing_dir + st->name + ".las";
      std::string path = strip_quotes(ask_text("書き出すファイル名を入力 <" + def + ">: ", InputKind::value, true));
      if (path.empty()) path = def;
      path = with_extension(path, ".las");
      if (files_.exists(path)) {
        print("ファイル \"" + path + "\" は既に存在します。");
        // Refusing returns to the state options, not to the file name prompt.
        if (!ask_yes_no("置き換えますか? [はい(Y)/いいえ(N)] <N>: ")) continue;
      }
      // Export only reads the state, so after a failed write it can simply be tried again from the
      // options.
      if (!files_.write(path, format_layer_state(*st))) print("ファイル \"" + path + "\" に書き込めません。");
      continue;
    }
    print("無効なオプション キーワードです。");
  }
}

}  // namespace cadsim
