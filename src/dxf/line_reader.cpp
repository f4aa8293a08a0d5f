#include "dxf/line_reader.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <limits>
#include <mutex>
#include <thread>

namespace tav::dxf {
namespace {

using Mask = LineReader::Mask;

using detail::byte_mask;
using detail::low_bit;

}  // namespace

LineReader::LineReader(InputFile& in, size_t buffer_size, size_t code_limit)
    : in_(in), buf_((buffer_size < 16 ? 16 : buffer_size) + kPad), size_(buf_.size() - kPad),
      code_limit_(code_limit) {}

bool LineReader::fill() {
    if (input_done_) return false;
    forget_crs();
    if (pos_ > 0) {
        std::memmove(buf_.data(), buf_.data() + pos_, end_ - pos_);
        end_ -= pos_;
        pos_ = 0;
    }
    if (end_ == size_) return false;
    const size_t n = in_.read(buf_.data() + end_, size_ - end_);
    if (n == 0) {
        input_done_ = true;
        return false;
    }
    end_ += n;
    return true;
}

size_t LineReader::next_cr_slow(size_t from) {
    size_t block = from & ~(kBlock - 1);
    Mask live = static_cast<Mask>(~((Mask{1} << (from - block)) - 1));
    if (block == base_) {
        // Known already: no CR from `from` on in this block.
        block += kBlock;
        live = static_cast<Mask>(~Mask{0});
    }
    const char* data = buf_.data();
    for (; block < end_; block += kBlock) {
        // The padding behind the data keeps the block's loads inside the buffer.
        Mask m = byte_mask(data + block, '\r');
        if (end_ - block < kBlock) m &= (Mask{1} << (end_ - block)) - 1;
        base_ = block;
        bits_ = m;
        m &= live;
        if (m != 0) return block + low_bit(m);
        live = static_cast<Mask>(~Mask{0});
    }
    return end_;
}

bool LineReader::at_end_slow() {
    for (;;) {
        if (pos_ < end_) {
            if (skip_lf_) {
                skip_lf_ = false;
                if (buf_[pos_] == '\n') {
                    ++pos_;
                    continue;
                }
            }
            return false;
        }
        if (!fill()) return true;
    }
}

std::string_view LineReader::read_slow(Need need) {
    if (at_end()) throw_read_past_end();
    size_t scan = pos_;
    size_t stop;
    for (;;) {
        stop = next_cr(scan);
        if (stop < end_) break;
        if (input_done_) break;
        if (pos_ == 0 && end_ == size_) return read_long(need);
        const size_t have = end_ - pos_;
        fill();
        scan = have;
    }
    const std::string_view line(buf_.data() + pos_, stop - pos_);
    if (stop < end_) end_line(stop);
    else pos_ = end_;
    switch (need) {
    case Need::Skip: return {};
    case Need::Full: return line;
    case Need::Code: break;
    }
    return code_of(line);
}

void LineReader::keep_code(const char* data, size_t size) {
    for (size_t i = 0; i < size; ++i) {
        const char c = data[i];
        if (c == ' ') {
            if (!long_.empty() || overlong_) ++code_blanks_;
            continue;
        }
        if (overlong_) continue;
        if (long_.size() + code_blanks_ + 1 > code_limit_) {
            overlong_ = true;
            continue;
        }
        long_.append(code_blanks_, ' ');
        code_blanks_ = 0;
        long_ += c;
    }
}

std::string_view LineReader::read_long(Need need) {
    long_.clear();
    code_blanks_ = 0;
    overlong_ = false;
    auto take = [&](size_t from, size_t to) {
        if (need == Need::Full) long_.append(buf_.data() + from, to - from);
        else if (need == Need::Code) keep_code(buf_.data() + from, to - from);
    };
    take(pos_, end_);
    pos_ = end_;
    while (fill()) {
        const size_t stop = next_cr(0);
        if (stop < end_) {
            take(0, stop);
            end_line(stop);
            break;
        }
        take(0, end_);
        pos_ = end_;
    }
    if (need == Need::Skip) return {};
    return long_;
}

void LineReader::copy_blocks(size_t& p, int64_t& copied, int64_t left) const {
#ifdef TAV_DXF_AVX2
    if (detail::avx2_scans()) return copy_blocks_avx2(p, copied, left);
#endif
    copy_blocks_with<detail::Sse2Masks>(p, copied, left);
}

#ifdef TAV_DXF_AVX2
// Everything in these inlined, so that their masks are made with AVX2.
__attribute__((flatten)) void LineReader::copy_blocks_avx2(size_t& p, int64_t& copied, int64_t left) const {
    copy_blocks_with<detail::Avx2Masks>(p, copied, left);
}
__attribute__((flatten)) int64_t LineReader::pass_pair_blocks_avx2(int64_t max_pairs) {
    return pass_pair_blocks_with<detail::Avx2Masks>(max_pairs);
}
#endif

template <class Masks>
#if defined(__GNUC__)
__attribute__((always_inline))
#endif
inline void LineReader::copy_blocks_with(size_t& p, int64_t& copied, int64_t left) const {
    const char* data = buf_.data();
    const size_t start = p;
    // The byte after a block is in the data: a CR at its end has its LF in view.
    while (p + kBlock < end_) {
        const Mask crs = Masks::bytes(data + p, '\r');
        if (crs & ~Masks::bytes(data + p + 1, '\n')) break;  // a lone CR, which becomes CR LF
        const int ends = static_cast<int>(Masks::count(crs));
        if (ends >= left) break;
        left -= ends;
        copied += ends;
        p += kBlock;
    }
    // Never stop between the CR and the LF of one line end.
    if (p > start && data[p - 1] == '\r') ++p;
}

int64_t LineReader::copy(int64_t count, LineWriter& out) {
    int64_t copied = 0;
    auto run = [&](size_t from, size_t to) { out.bytes(std::string_view(buf_.data() + from, to - from)); };
    while (count < 0 || copied < count) {
        if (at_end()) break;
        size_t start = pos_;
        size_t p = pos_;
        for (;;) {
            copy_blocks(p, copied, count < 0 ? std::numeric_limits<int64_t>::max() : count - copied);
            if (p == end_) {
                run(start, p);
                pos_ = p;
                break;
            }
            const size_t cr = next_cr(p);
            if (cr == end_) {
                // A line that goes on in the next part of the input.
                run(start, end_);
                pos_ = end_;
                if (!fill()) {
                    out.bytes("\r\n");
                    ++copied;
                    break;
                }
                start = p = pos_;
                continue;
            }
            ++copied;
            if (cr + 1 < end_ && buf_[cr + 1] == '\n') {
                p = cr + 2;
            } else if (cr + 1 < end_) {
                run(start, cr + 1);
                out.bytes("\n");
                start = p = cr + 1;
            } else {
                run(start, cr + 1);
                out.bytes("\n");
                pos_ = cr + 1;
                skip_lf_ = true;
                break;
            }
            if (copied == count) {
                run(start, p);
                pos_ = p;
                break;
            }
        }
    }
    return copied;
}

int64_t LineReader::pass_pair_blocks(int64_t max_pairs) {
#ifdef TAV_DXF_AVX2
    if (detail::avx2_scans()) return pass_pair_blocks_avx2(max_pairs);
#endif
    return pass_pair_blocks_with<detail::Sse2Masks>(max_pairs);
}

template <class Masks>
#if defined(__GNUC__)
__attribute__((always_inline))
#endif
inline int64_t LineReader::pass_pair_blocks_with(int64_t max_pairs) {
    if (skip_lf_ || max_pairs <= 0) return 0;
    const char* const buf = buf_.data();
    const size_t start = pos_;
    const int64_t max_lines = max_pairs > std::numeric_limits<int64_t>::max() / 2
                                  ? std::numeric_limits<int64_t>::max()
                                  : 2 * max_pairs;
    size_t block = start & ~(kBlock - 1);
    int64_t lines = 0;        // line ends in [start, block)
    size_t resume = start;    // past the line end of the last whole pair in [start, block)
    int64_t resume_lines = 0;
    Mask carry = 1;
    // The byte after a block is in the data: a CR at its end has its LF in view.
    while (block + kBlock < end_) {
        const detail::ZeroCandidates m = Masks::zero(buf + block, carry, block == 0);
        const Mask live = start > block ? static_cast<Mask>(~((Mask{1} << (start - block)) - 1))
                                        : static_cast<Mask>(~Mask{0});
        const Mask cr = m.cr & live;
        if (cr & ~Masks::bytes(buf + block + 1, '\n')) break;  // a lone CR
        const int64_t here = Masks::count(cr);
        for (Mask cand = m.candidates & live; cand != 0; cand &= cand - 1) {
            const size_t i = low_bit(cand);
            const int64_t before = lines + Masks::count(static_cast<Mask>(cr & ((Mask{1} << i) - 1)));
            if (before & 1) continue;  // a value line
            if (before >= max_lines) break;
            size_t b, e;
            const detail::ZeroLine z = detail::zero_code_line(buf, start, block + i, end_, b, e);
            if (z == detail::ZeroLine::Unknown) goto done;
            if (z == detail::ZeroLine::No) continue;
            pos_ = b;
            return before / 2;
        }
        if (lines + here >= max_lines) {
            // The limit's line end is in this block.
            Mask rest = cr;
            for (int64_t k = max_lines - lines; k > 1; --k) rest &= rest - 1;
            pos_ = block + low_bit(rest) + 2;
            return max_pairs;
        }
        if (here > 0) {
            // The last line end in the block that closes a pair.
            Mask closing = cr;
            if ((lines + here) & 1) closing &= ~(Mask{1} << detail::high_bit(closing));
            if (closing != 0) {
                resume = block + detail::high_bit(closing) + 2;
                resume_lines = lines + here - ((lines + here) & 1);
            }
        }
        lines += here;
        block += kBlock;
    }
done:
    pos_ = resume;
    return resume_lines / 2;
}

int64_t LineReader::copy_pairs(int64_t max_pairs, LineWriter* out) {
    size_t start = pos_;  // the bytes from start to pos_ are still to be written, as they are
    // Whole blocks first: their bytes go out as they are.
    int64_t pairs = pass_pair_blocks(max_pairs);
    auto run = [&](size_t to) {
        if (out && to > start) out->bytes(std::string_view(buf_.data() + start, to - start));
        start = to;
    };
    // Moves past the line that ends at the CR at cr (cr + 1 < end_); a lone CR gets its LF.
    auto pass = [&](size_t cr) {
        const bool lone = buf_[cr + 1] != '\n';
        end_line(cr);
        if (lone) {
            run(cr + 1);
            if (out) out->bytes("\n");
        }
    };
    while (pairs < max_pairs) {
        const size_t cr = next_cr(pos_);
        if (cr + 1 >= end_) break;
        if (is_zero_code(std::string_view(buf_.data() + pos_, cr - pos_))) break;
        pass(cr);
        const size_t value_cr = next_cr(pos_);
        if (value_cr + 1 < end_) {
            pass(value_cr);
        } else {
            run(pos_);
            if (out) out->line(read_full());
            else skip_line();
            start = pos_;
        }
        ++pairs;
    }
    run(pos_);
    return pairs;
}

void LineReader::copy_lines(int64_t count, LineWriter& out) {
    if (count <= 0) return;
    if (copy(count, out) < count) throw_read_past_end();
}

void LineReader::copy_rest(LineWriter& out) { copy(-1, out); }

// The writing threads, one for each file: full buffers in order, each written to both files, and
// the empty ones back to the caller once both have them. The second file's syncs run on a
// thread of their own, beside the writes that follow them.
class LineWriter::Thread {
public:
    Thread(OutputFile& first, OutputFile* second, uint64_t sync_every)
        : files_{&first, second}, sync_every_(second ? sync_every : 0) {
        try {
            for (int k = 0; k < (second ? 2 : 1); ++k) writers_[k] = std::thread([this, k] { write_loop(k); });
            if (sync_every_ != 0) syncer_ = std::thread([this] { sync_loop(); });
        } catch (...) {
            stop();  // the threads that did start
            throw;
        }
    }
    ~Thread() { stop(); }
    // Queues size bytes of buf and puts an empty buffer of cap bytes in its place.
    void pass(std::unique_ptr<char[]>& buf, size_t size, size_t cap) {
        std::unique_lock<std::mutex> lock(m_);
        raise_failure(lock);
        queue_.push_back({std::move(buf), size, files_[1] ? 2 : 1});
        ++passed_;
        changed_.notify_all();
        if (buffers_ < kBuffers) {
            ++buffers_;
            lock.unlock();
            buf.reset(new char[cap]);
            return;
        }
        changed_.wait(lock, [&] { return !free_.empty() || failure_; });
        if (!free_.empty()) {
            buf = std::move(free_.back());
            free_.pop_back();
        } else {
            buf.reset(new char[cap]);
        }
        raise_failure(lock);
    }
    // Waits until every queued buffer is written and no sync runs.
    void wait() {
        std::unique_lock<std::mutex> lock(m_);
        changed_.wait(lock, [&] {
            return (queue_.empty() && !syncing_ && syncs_wanted_ == syncs_started_) || failure_;
        });
        raise_failure(lock);
    }

private:
    static constexpr size_t kBuffers = 4;  // buffers in use at once, the caller's included

    void stop() {
        {
            std::lock_guard<std::mutex> lock(m_);
            stop_ = true;
        }
        changed_.notify_all();
        for (std::thread& t : writers_)
            if (t.joinable()) t.join();
        if (syncer_.joinable()) syncer_.join();
    }
    struct Full {
        std::unique_ptr<char[]> data;
        size_t size;
        int writes_left;  // files that have not had it yet
    };

    void raise_failure(std::unique_lock<std::mutex>& lock) {
        if (!failure_) return;
        const std::exception_ptr f = failure_;
        lock.unlock();
        std::rethrow_exception(f);
    }
    // Runs f unlocked; a failure is kept for the caller and stops the writes.
    template <class F>
    void unlocked(std::unique_lock<std::mutex>& lock, F f) {
        lock.unlock();
        std::exception_ptr failure;
        try {
            f();
        } catch (...) {
            failure = std::current_exception();
        }
        lock.lock();
        if (failure && !failure_) failure_ = failure;
    }
    // The writes of file k: the queued buffers from its own next one on, in order.
    void write_loop(int k) {
        std::unique_lock<std::mutex> lock(m_);
        for (;;) {
            changed_.wait(lock, [&] { return next_[k] < passed_ || stop_; });
            if (stop_) return;
            // Buffers stay in the queue (and in place) until every file has had them.
            Full& full = queue_[static_cast<size_t>(next_[k] - (passed_ - queue_.size()))];
            if (!failure_) {
                unlocked(lock, [&] { files_[k]->write(full.data.get(), full.size); });
                if (k == 1) {
                    unsynced_ += full.size;
                    if (sync_every_ != 0 && unsynced_ >= sync_every_) {
                        unsynced_ = 0;
                        ++syncs_wanted_;
                    }
                }
            }
            ++next_[k];
            --full.writes_left;
            while (!queue_.empty() && queue_.front().writes_left == 0) {
                free_.push_back(std::move(queue_.front().data));
                queue_.pop_front();
            }
            changed_.notify_all();
        }
    }
    void sync_loop() {
        std::unique_lock<std::mutex> lock(m_);
        for (;;) {
            changed_.wait(lock, [&] { return syncs_wanted_ != syncs_started_ || stop_; });
            if (stop_) return;
            // Syncs asked for while one ran are one sync.
            syncs_started_ = syncs_wanted_;
            if (!failure_) {
                syncing_ = true;
                unlocked(lock, [&] { files_[1]->sync(); });
                syncing_ = false;
            }
            changed_.notify_all();
        }
    }

    OutputFile* const files_[2];
    const uint64_t sync_every_;
    uint64_t unsynced_ = 0;
    std::mutex m_;
    std::condition_variable changed_;
    std::deque<Full> queue_;  // passed and not yet written to every file, oldest first
    uint64_t passed_ = 0;     // buffers passed so far
    uint64_t next_[2] = {};   // per file: the buffers it has written
    std::vector<std::unique_ptr<char[]>> free_;
    size_t buffers_ = 1;
    bool syncing_ = false;
    uint64_t syncs_wanted_ = 0;
    uint64_t syncs_started_ = 0;
    bool stop_ = false;
    std::exception_ptr failure_;
    std::thread writers_[2];  // started once the rest is set up
    std::thread syncer_;
};

LineWriter::LineWriter(OutputFile& first, OutputFile* second, size_t buffer_size)
    : first_(first), second_(second), buf_(new char[buffer_size < 64 ? 64 : buffer_size]),
      cap_(buffer_size < 64 ? 64 : buffer_size) {}

LineWriter::LineWriter(OutputFile& first, OutputFile* second, size_t buffer_size, Background background)
    : LineWriter(first, second, buffer_size) {
    thread_ = std::make_unique<Thread>(first_, second_, background.sync_every);
}

LineWriter::~LineWriter() = default;

void LineWriter::write_out(const char* data, size_t size) {
    first_.write(data, size);
    if (second_) second_->write(data, size);
}

void LineWriter::bytes_past_buffer(std::string_view data) {
    if (!thread_) {
        flush();
        if (data.size() >= cap_) return write_out(data.data(), data.size());
    }
    // In the background form every byte goes through the buffers, so that the caller's thread
    // writes nothing itself.
    while (!data.empty()) {
        const size_t n = std::min(cap_ - used_, data.size());
        detail::copy_bytes(buf_.get() + used_, data.data(), n);
        used_ += n;
        data.remove_prefix(n);
        if (used_ == cap_) flush();
    }
}

void LineWriter::flush() {
    if (used_ == 0) return;
    // Emptied first: a failed write is not written again by a later flush.
    const size_t n = used_;
    used_ = 0;
    if (thread_) thread_->pass(buf_, n, cap_);
    else write_out(buf_.get(), n);
}

void LineWriter::finish() {
    flush();
    if (thread_) thread_->wait();
}

}  // namespace tav::dxf
