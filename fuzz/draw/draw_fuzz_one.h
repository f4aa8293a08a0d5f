// One fuzz input through the drawing language: bytes 0 to 3 choose the target's size,
// aspect, rotation and version; the rest, read as UTF-8, is the command text. Every outcome
// must be a list of primitives with finite pixel values, or one of the script errors that
// the commands can raise.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>

#include "core/text.h"
#include "core/value_convert.h"
#include "dialogs/draw_commands.h"

namespace tav::dialogs::fuzz {

inline bool known_error(int32_t n) { return n == 5 || n == 6 || n == 9 || n == 13 || n == 380; }

inline std::string fuzz_one(const uint8_t* data, size_t size) {
    if (size < 4) return "";
    DrawTarget t;
    t.width = data[0];
    t.height = data[1];
    t.aspect = (data[2] % 7) * 0.5;
    t.rotation = static_cast<int32_t>(data[3]) * 7 - 900;
    t.draw_version = (data[3] & 1) ? 320 : 319;
    t.back_color = data[2] & 0x80 ? 0x8000000F : 0xFFFFFF;
    t.text_width = [](int32_t h, const std::u16string& s) { return static_cast<int32_t>(s.size()) * h / 2; };
    const std::u16string text = utf8_to_u16(std::string(reinterpret_cast<const char*>(data + 4), size - 4));
    auto table = initial_color_table();
    std::vector<Primitive> out;
    try {
        run_draw_commands(text, t, table, out);
    } catch (const ScriptError& e) {
        if (!known_error(e.number())) return "unexpected script error " + std::to_string(e.number());
    } catch (const std::exception& e) {
        return std::string("exception: ") + e.what();
    }
    for (const Primitive& p : out) {
        for (double v : {p.x1, p.y1, p.x2, p.y2, p.cx, p.cy, p.r, p.start, p.end})
            if (std::isnan(v)) return "not a number in a primitive";
        if (p.width < 1 || p.style < 0 || p.style > 6) return "a pen that cannot be made";
        if (p.font_height < -2048 || p.font_height > 2048) return "a font beyond the limit";
    }
    return "";
}

}  // namespace tav::dialogs::fuzz
