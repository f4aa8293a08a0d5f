// What the drafting operations need from the file system and the system clock. Defined for
// Windows in file_link_win.cpp; failures that a script sees are thrown as ScriptError with
// the script host's file error numbers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "operations/operation_rules.h"

namespace tav::drawing_file_link {

// What tells whether a file was written: it exists, its last write time and size.
struct FileStamp {
    bool exists = false;
    uint64_t write_time = 0;
    uint64_t size = 0;
    bool operator==(const FileStamp& o) const {
        return exists == o.exists && write_time == o.write_time && size == o.size;
    }
    bool operator!=(const FileStamp& o) const { return !(*this == o); }
};

FileStamp stamp(const std::u16string& path);

// The lines of a text file in the ANSI code page.
std::vector<std::u16string> read_lines(const std::u16string& path);

// Creates or empties the file and writes the text in the ANSI code page.
void write_text(const std::u16string& path, const std::u16string& text);

// Copies a file over the target.
void copy_file(const std::u16string& source, const std::u16string& target);

// The current local date and time.
ops::LocalTime local_time();

}  // namespace tav::drawing_file_link
