#include "dxf/dxf_io.h"

#include "core/value_convert.h"

namespace tav::dxf {

void throw_file_not_found() { throw ScriptError(53, "ファイルが見つかりません。"); }
void throw_file_already_open() { throw ScriptError(55, "ファイルは既に開かれています。"); }
void throw_device_error() { throw ScriptError(57, "デバイス I/O エラーです。"); }
void throw_disk_full() { throw ScriptError(61, "ディスクの空き容量が不足しています。"); }
void throw_read_past_end() { throw ScriptError(62, "ファイルにこれ以上データがありません。"); }
void throw_too_many_files() { throw ScriptError(67, "ファイルが多すぎます。"); }
void throw_permission_denied() { throw ScriptError(70, "書き込みできません。"); }
void throw_path_access_error() { throw ScriptError(75, "パス名が無効です。"); }
void throw_path_not_found() { throw ScriptError(76, "パスが見つかりません。"); }

int32_t LocalFileNumbers::take() {
    for (int32_t n = 1; n <= 255; ++n) {
        if (!used_[n]) {
            used_[n] = true;
            return n;
        }
    }
    throw_too_many_files();
}

void LocalFileNumbers::release(int32_t number) noexcept {
    if (number >= 1 && number <= 255) used_[number] = false;
}

void LocalFileNumbers::close_all() noexcept {
    for (bool& u : used_) u = false;
}

int32_t LocalFileNumbers::in_use() const {
    int32_t n = 0;
    for (bool u : used_) n += u ? 1 : 0;
    return n;
}

}  // namespace tav::dxf
