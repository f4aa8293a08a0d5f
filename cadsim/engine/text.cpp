/*
 * Cleans up, converts, matches and formats UTF-8 strings, and parses numbers from them. Simple
 * edits such as trimming and splitting work directly on bytes, since the ASCII characters they
 * look for cannot occur inside a multi-byte UTF-8 sequence. Work that must see whole characters,
 * namely kana narrowing and wildcard matching, first decodes through to_u32. The functions share
 * no changing state, so they can be called in any order.
 */
#include "text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace cadsim {

// Changes only a to z, so the bytes of Japanese text pass through intact and the result does not
// depend on the locale.
std::string upper_ascii(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return r;
}

bool iequals(std::string_view a, std::string_view b) { return upper_ascii(a) == upper_ascii(b); }

bool starts_with(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && s.substr(0, prefix.size()) == prefix;
}

bool ends_with(std::string_view s, std::string_view suffix) {
  // The size test must come first: with a longer suffix the unsigned subtraction would wrap and
  // substr would throw.
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

static bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && is_blank(s[b])) ++b;
  while (e > b && is_blank(s[e - 1])) --e;
  return std::string(s.substr(b, e - b));
}

std::string rtrim(std::string_view s) {
  size_t e = s.size();
  while (e > 0 && is_blank(s[e - 1])) --e;
  return std::string(s.substr(0, e));
}

// Gives one part more than there are separators and keeps empty parts: "a,,b" yields "a", "" and
// "b", and an empty string yields one empty part.
std::vector<std::string> split(std::string_view s, char sep) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    size_t p = s.find(sep, start);
    if (p == std::string_view::npos) {
      out.emplace_back(s.substr(start));
      return out;
    }
    out.emplace_back(s.substr(start, p - start));
    start = p + 1;
  }
}

std::string join(const std::vector<std::string>& parts, std::string_view sep) {
  std::string r;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i) r += sep;
    r += parts[i];
  }
  return r;
}

std::string replace_all(std::string s, std::string_view from, std::string_view to) {
  // An empty pattern is found at every position, so the loop below would not end.
  if (from.empty()) return s;
  size_t p = 0;
  while ((p = s.find(from, p)) != std::string::npos) {
    s.replace(p, from.size(), to);
    // Continues after the inserted text, so replacing "a" with "aa" terminates: "aa" becomes
    // "aaaa".
    p += to.size();
  }
  return s;
}

// Decodes UTF-8 by taking the payload bits of the lead byte and adding six bits per continuation
// byte: E3 81 82 gives 3, then C1, then U+3042.
std::u32string to_u32(std::string_view s) {
  std::u32string out;
  size_t i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    char32_t cp;
    int extra;
    if (c < 0x80) { cp = c; extra = 0; }
    else if ((c & 0xE0) == 0xC0) { cp = c & 0x1F; extra = 1; }
    else if ((c & 0xF0) == 0xE0) { cp = c & 0x0F; extra = 2; }
    else if ((c & 0xF8) == 0xF0) { cp = c & 0x07; extra = 3; }
    else { out += U'\uFFFD'; ++i; continue; }
    bool ok = true;
    for (int k = 1; k <= extra; ++k) {
      if (i + k >= s.size() || (static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) { ok = false; break; }
      cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    }
    // A broken or cut-off sequence costs one byte and one U+FFFD, then decoding resumes at the
    // next byte. E3 81 41 gives two U+FFFD and "A", so the valid letter is not swallowed.
    if (!ok) { out += U'\uFFFD'; ++i; continue; }
    out += cp;
    i += extra + 1;
  }
  return out;
}

std::string to_utf8(char32_t c) {
  std::string r;
  if (c < 0x80) r += static_cast<char>(c);
  else if (c < 0x800) {
    r += static_cast<char>(0xC0 | (c >> 6));
    r += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    r += static_cast<char>(0xE0 | (c >> 12));
    r += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    r += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    r += static_cast<char>(0xF0 | (c >> 18));
    r += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    r += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    r += static_cast<char>(0x80 | (c & 0x3F));
  }
  return r;
}

std::string to_utf8(std::u32string_view s) {
  std::string r;
  for (char32_t c : s) r += to_utf8(c);
  return r;
}

namespace {
// Half-width forms of U+30A1 .. U+30F4, in code order.
const char* const kHalfKana[] = {
    "ｧ", "ｱ", "ｨ", "ｲ", "ｩ", "ｳ", "ｪ", "ｴ", "ｫ", "ｵ", "ｶ", "ｶﾞ", "ｷ", "ｷﾞ", "ｸ", "ｸﾞ", "ｹ", "ｹﾞ", "ｺ",
    "ｺﾞ", "ｻ", "ｻﾞ", "ｼ", "ｼﾞ", "ｽ", "ｽﾞ", "ｾ", "ｾﾞ", "ｿ", "ｿﾞ", "ﾀ", "ﾀﾞ", "ﾁ", "ﾁﾞ", "ｯ", "ﾂ", "ﾂﾞ",
    "ﾃ", "ﾃﾞ", "ﾄ", "ﾄﾞ", "ﾅ", "ﾆ", "ﾇ", "ﾈ", "ﾉ", "ﾊ", "ﾊﾞ", "ﾊﾟ", "ﾋ", "ﾋﾞ", "ﾋﾟ", "ﾌ", "ﾌﾞ", "ﾌﾟ",
    "ﾍ", "ﾍﾞ", "ﾍﾟ", "ﾎ", "ﾎﾞ", "ﾎﾟ", "ﾏ", "ﾐ", "ﾑ", "ﾒ", "ﾓ", "ｬ", "ﾔ", "ｭ", "ﾕ", "ｮ", "ﾖ", "ﾗ", "ﾘ",
    "ﾙ", "ﾚ", "ﾛ", "ﾜ", "ﾜ", "ｲ", "ｴ", "ｦ", "ﾝ", "ｳﾞ"};
}  // namespace

std::string narrow_katakana(std::string_view s) {
  std::string out;
  for (char32_t c : to_u32(s)) {
    // The code point offset is the table index: U+30AC gives 11, "ｶﾞ". Voiced kana become two
    // characters, so the text can grow in length.
    if (c >= 0x30A1 && c <= 0x30F4) out += kHalfKana[c - 0x30A1];
    else if (c == 0x30FC) out += "ｰ";
    else if (c == 0x30FB) out += "･";
    else out += to_utf8(c);
  }
  return out;
}

std::string format_fixed(double v, int decimals) {
  if (decimals < 0) decimals = 0;
  if (decimals > 16) decimals = 16;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  std::string r = buf;
  // "-0.000" prints as "0.000".
  if (r[0] == '-' && r.find_first_not_of("-0.") == std::string::npos) r.erase(0, 1);
  return r;
}

std::string format_general(double v) {
  if (v == 0) return "0";
  char buf[64];
  double a = std::fabs(v);
  // Very large and very small values take exponent form with up to 15 significant digits: 1.5e20
  // prints as "1.5E+20" and 0.00001 as "1E-05".
  if (a >= 1e15 || a < 1e-4) {
    std::snprintf(buf, sizeof buf, "%.14E", v);
    std::string r = buf;
    size_t e = r.find('E');
    std::string mant = r.substr(0, e), ex = r.substr(e + 1);
    if (mant.find('.') != std::string::npos) {
      while (!mant.empty() && mant.back() == '0') mant.pop_back();
      if (!mant.empty() && mant.back() == '.') mant.pop_back();
    }
    char sign = ex[0];
    std::string digits = ex.substr(1);
    while (digits.size() > 2 && digits[0] == '0') digits.erase(0, 1);
    return mant + "E" + sign + digits;
  }
  std::snprintf(buf, sizeof buf, "%.15g", v);
  std::string r = buf;
  // Rounding to 15 digits can carry a value just below 1e15 up to "1e+15". It is then printed in
  // fixed form instead, so 999999999999999.875 keeps its digits.
  if (r.find('e') != std::string::npos) {
    std::snprintf(buf, sizeof buf, "%.15f", v);
    r = buf;
    if (r.find('.') != std::string::npos) {
      while (r.back() == '0') r.pop_back();
      if (r.back() == '.') r.pop_back();
    }
  }
  return r;
}

// Checks the whole syntax by hand because strtod alone would also take hex, "inf", "nan" or a
// number with trailing text. "5." and ".5" pass; "." and "1e" fail. On failure out is left
// unchanged.
bool parse_real(std::string_view s, double& out) {
  std::string t = trim(s);
  if (t.empty()) return false;
  size_t i = 0;
  if (t[i] == '+' || t[i] == '-') ++i;
  bool digits = false;
  while (i < t.size() && t[i] >= '0' && t[i] <= '9') { ++i; digits = true; }
  if (i < t.size() && t[i] == '.') {
    ++i;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') { ++i; digits = true; }
  }
  if (!digits) return false;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    bool ed = false;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') { ++i; ed = true; }
    if (!ed) return false;
  }
  if (i != t.size()) return false;
  out = std::strtod(t.c_str(), nullptr);
  return true;
}

// Accepts an optional sign and decimal digits only. Digits beyond the range of long still return
// true, with strtol's limit value in out.
bool parse_int(std::string_view s, long& out) {
  std::string t = trim(s);
  if (t.empty()) return false;
  size_t i = (t[0] == '+' || t[0] == '-') ? 1 : 0;
  if (i == t.size()) return false;
  for (size_t k = i; k < t.size(); ++k)
    if (t[k] < '0' || t[k] > '9') return false;
  out = std::strtol(t.c_str(), nullptr, 10);
  return true;
}

static bool wild_match_u(const std::u32string& p, size_t pi, const std::u32string& t, size_t ti) {
  while (pi < p.size()) {
    if (p[pi] == U'*') {
      // Tries each length for the star, from nothing up to the whole rest. For "A*C" against
      // "ABCC" the first C leaves text over, so the search goes on and the last C matches.
      for (size_t k = ti; k <= t.size(); ++k)
        if (wild_match_u(p, pi + 1, t, k)) return true;
      return false;
    }
    if (ti >= t.size()) return false;
    if (p[pi] != U'?' && p[pi] != t[ti]) return false;
    ++pi;
    ++ti;
  }
  return ti == t.size();
}

// Ignores case for ASCII letters only and must cover the whole text. Decoding first makes "?"
// stand for one character rather than one byte.
bool wild_match(std::string_view pattern, std::string_view text) {
  return wild_match_u(to_u32(upper_ascii(pattern)), 0, to_u32(upper_ascii(text)), 0);
}

// Turns "^C" or "^c" into control code 3 and "^^" into a single caret. A caret before anything
// else, or at the end, stays as typed.
std::string expand_carets(std::string_view s) {
  std::string r;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '^' && i + 1 < s.size()) {
      char n = s[i + 1];
      if (n == '^') { r += '^'; ++i; continue; }
      char u = (n >= 'a' && n <= 'z') ? static_cast<char>(n - 32) : n;
      if (u >= 'A' && u <= 'Z') { r += static_cast<char>(u - 'A' + 1); ++i; continue; }
    }
    r += s[i];
  }
  return r;
}

std::string escape_text(std::string_view s) {
  std::string r;
  for (char c : s) {
    // Where char is signed, UTF-8 bytes from 0x80 up would be negative and pass the test for
    // control codes; as unsigned they are copied unchanged.
    unsigned char u = static_cast<unsigned char>(c);
    if (c == '\r') r += "\\r";
    else if (c == '\n') r += "\\n";
    else if (c == '\t') r += "\\t";
    else if (c == '\\') r += "\\\\";
    else if (u < 0x20 || u == 0x7F) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", u);
      r += buf;
    } else r += c;
  }
  return r;
}

}  // namespace cadsim
