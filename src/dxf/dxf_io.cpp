/*
 * Passes each kind of file failure to the platform layer under its fixed number, and keeps a table
 * of file numbers as one flag per number. A flag set by take stays set until release or close_all
 * clears it.
 */
#include "dxf/dxf_io.h"

#include "platform/file_errors.h"

namespace tav::dxf {

// The descriptions live with the map from system error codes, in the platform layer.
void throw_file_not_found() { platform::throw_file_error(53); }
void throw_file_already_open() { platform::throw_file_error(55); }
void throw_device_error() { platform::throw_file_error(57); }
void throw_disk_full() { platform::throw_file_error(61); }
void throw_read_past_end() { platform::throw_file_error(62); }
void throw_too_many_files() { platform::throw_too_many_files(); }
void throw_permission_denied() { platform::throw_file_error(70); }
void throw_path_access_error() { platform::throw_file_error(75); }
void throw_path_not_found() { platform::throw_file_error(76); }

// With 1 and 3 in use the scan returns 2; with all 255 in use it throws.
int32_t LocalFileNumbers::take() {
    for (int32_t n = 1; n <= 255; ++n) {
        if (!used_[n]) {
            used_[n] = true;
            return n;
        }
    }
    throw_too_many_files();
}

// The range check keeps the index inside used_, and releasing a free number changes nothing.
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
