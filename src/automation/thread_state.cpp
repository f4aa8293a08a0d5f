/*
 * Implements the table of open files and hands each thread its own record. A number comes from
 * free_number and stays free until put stores a file under it.
 */
#include "automation/thread_state.h"

namespace tav {

int32_t FileTable::free_number() const {
    // Starts at 1: slot 0 is left unused so that 0 can mean no free number.
    for (int32_t n = 1; n <= kMaxNumber; ++n)
        if (!files_[static_cast<size_t>(n)]) return n;
    return 0;
}

void FileTable::put(int32_t number, std::unique_ptr<OpenFile> file) {
    // Storing over a taken number destroys, and so closes, the earlier file; at() throws for a
    // number outside the array.
    files_.at(static_cast<size_t>(number)) = std::move(file);
}

OpenFile* FileTable::get(int32_t number) const {
    if (number < 1 || number > kMaxNumber) return nullptr;
    return files_[static_cast<size_t>(number)].get();
}

void FileTable::close(int32_t number) {
    if (number >= 1 && number <= kMaxNumber) files_[static_cast<size_t>(number)].reset();
}

void FileTable::close_all() noexcept {
    for (auto& f : files_) {
        try {
            f.reset();
        } catch (...) {
        }
    }
}

ThreadState& thread_state() {
    // Never destroyed: the record must outlive every object and survive the thread's last call.
    thread_local ThreadState* state = nullptr;
    if (!state) state = new ThreadState();
    return *state;
}

}  // namespace tav
