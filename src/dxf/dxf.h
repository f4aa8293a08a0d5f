// DXF data access: group values of objects pulled out of an ASCII DXF file into an
// extract array with their line numbers, and changed values written back.
//
// The file is read once, forward, as pairs of lines (group code, value); line numbers
// are absolute and 1-based. Text from the file is in the ANSI code page and converted
// only where a value is compared as text or stored.
//
// Extract array: a 2-D array, columns -n .. n+1 (n = items of GroupList), rows 0 .. count.
// Row 0 holds the kind tag in column 0 and the GroupList items in columns 1 .. n; each
// further row holds a name (or "Group") in column 0, values in 1 .. n, their line numbers
// in -1 .. -n and the line of the object's "0" code line in n+1.
#pragma once

#include <cstdint>
#include <string>

#include "core/array_access.h"
#include "core/value.h"
#include "dxf/dxf_io.h"

namespace tav::dxf {

// Outcome of an extraction: code 0 on success, else a known failure (1004) and its detail.
struct DxfResult {
    int32_t code = 0;
    std::u16string detail;
    bool ok() const { return code == 0; }
};

// The extractions below follow one pattern. On success they write retCount (32-bit) and
// ExtractArray and return code 0. On a known failure they close every open file, set
// retCount to 0 and return the code with its detail; ExtractArray is untouched. Any other
// failure (file errors, a file ending inside an object, a code line that is no number)
// closes every open file, sets retCount to 0, leaves in ExtractArray what had been stored
// so far, and is thrown on (ScriptError, or std::bad_alloc) for the caller's failure exit
// (code 1099). An empty DxfFullPath means the default file (temp folder + "Tavolin.dxf").

// Objects matching ObjectName in a section, or in a table of a section.
DxfResult dxf_extract(const DxfContext& ctx, RefArg& retCount, RefArg& ExtractArray,
                      const std::u16string& SectionName, const std::u16string& TableName,
                      const std::u16string& ObjectName, const std::u16string& GroupList,
                      const std::u16string& DxfFullPath);

// Repeated groups of the one object that follows line StartLineNo, one row per set.
DxfResult dxf_extract_group(const DxfContext& ctx, RefArg& retCount, RefArg& ExtractArray,
                            int32_t StartLineNo, const std::u16string& GroupList,
                            const std::u16string& DxfFullPath);

// Objects matching ObjectName after line StartLineNo up to the "0"/"ENDBLK" pair.
DxfResult dxf_extract_block(const DxfContext& ctx, RefArg& retCount, RefArg& ExtractArray,
                            int32_t StartLineNo, const std::u16string& ObjectName,
                            const std::u16string& GroupList, const std::u16string& DxfFullPath);

// Writes the changes of an extract array back into the file. False, with nothing read or
// written, when cell (0, 0) holds no kind tag. Every other failure is thrown (ScriptError)
// and leaves the file as it was. The file is rewritten through the work file
// (temp folder + "Tavolin.tmp", kept afterwards) and a complete copy beside the file
// that then takes the file's place in one step.
bool dxf_update(const DxfContext& ctx, const Value& ExtractArray, const std::u16string& DxfFullPath);
// The same on an array read cell by cell where it is.
bool dxf_update(const DxfContext& ctx, const ArrayCells& ExtractArray, const std::u16string& DxfFullPath);

// The default DXF file and the work file of the update.
std::u16string default_dxf_path(const DxfContext& ctx);
std::u16string work_file_path(const DxfContext& ctx);

}  // namespace tav::dxf
