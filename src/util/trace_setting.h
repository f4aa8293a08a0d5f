// The switch of the diagnostic trace, read when a Tavolin.Body object is created: the
// environment variable TAVOLIN_TRACE, else the key "Trace" of section "System" in the
// settings file Tavolin.ini, names the trace file; neither set (or empty): no trace.
#pragma once

#include <string>

namespace tav::files {

// The trace file the two settings name (the environment variable first); empty: off.
std::u16string trace_file_from(const std::u16string& environment_value, const std::u16string& settings_value);

// Reads both settings and switches the calling thread's trace accordingly (Windows only).
void switch_trace_from_settings() noexcept;

}  // namespace tav::files
