// The DXF members: the extractions and the update, on the thread's table of file numbers.
#include "automation/body.h"
#include "core/value_convert.h"
#include "dxf/dxf.h"
#include "dxf/win_files.h"
#include "platform/file_errors.h"

namespace tav {
namespace {

// Marks a number of the shared table as taken by a DXF operation.
class DxfFileSlot final : public OpenFile {};

class ThreadFileNumbers final : public dxf::FileNumbers {
public:
    explicit ThreadFileNumbers(FileTable& files) : files_(files) {}
    int32_t take() override {
        const int32_t n = files_.free_number();
        if (n == 0) platform::throw_too_many_files();
        files_.put(n, std::make_unique<DxfFileSlot>());
        return n;
    }
    void release(int32_t number) noexcept override { files_.close(number); }
    void close_all() noexcept override { files_.close_all(); }

private:
    FileTable& files_;
};

struct DxfServices {
    dxf::WinAnsiCodec codec;
    dxf::WinFileSystem files;
};

DxfServices& services() {
    static DxfServices s;
    return s;
}

template <class Extract>
bool run_extraction(Body& body, const char16_t* name, Extract extract) {
    ThreadFileNumbers numbers(body.state().files);
    const dxf::DxfContext ctx{services().codec, services().files, numbers, body.GetTempFolder(), true};
    return body.run_operation(name, [&] {
        const dxf::DxfResult r = extract(ctx);
        if (!r.ok()) throw OperationFailure{r.code, r.detail};
    });
}

}  // namespace

bool Body::DxfExtract(RefArg& retCount, RefArg& ExtractArray, const std::u16string& SectionName,
                      const std::u16string& TableName, const std::u16string& ObjectName,
                      const std::u16string& GroupList, const std::u16string& DxfFullPath) {
    return run_extraction(*this, u"DxfExtract", [&](const dxf::DxfContext& ctx) {
        return dxf::dxf_extract(ctx, retCount, ExtractArray, SectionName, TableName, ObjectName, GroupList,
                                DxfFullPath);
    });
}

bool Body::DxfExtractGroup(RefArg& retCount, RefArg& ExtractArray, int32_t StartLineNo,
                           const std::u16string& GroupList, const std::u16string& DxfFullPath) {
    return run_extraction(*this, u"DxfExtractGroup", [&](const dxf::DxfContext& ctx) {
        return dxf::dxf_extract_group(ctx, retCount, ExtractArray, StartLineNo, GroupList, DxfFullPath);
    });
}

bool Body::DxfExtractBlock(RefArg& retCount, RefArg& ExtractArray, int32_t StartLineNo,
                           const std::u16string& ObjectName, const std::u16string& GroupList,
                           const std::u16string& DxfFullPath) {
    return run_extraction(*this, u"DxfExtractBlock", [&](const dxf::DxfContext& ctx) {
        return dxf::dxf_extract_block(ctx, retCount, ExtractArray, StartLineNo, ObjectName, GroupList,
                                      DxfFullPath);
    });
}

// Leaves the error state alone; an unexpected failure reaches the script as an automation error.
bool Body::DxfUpdate(RefArg& ExtractArray, const std::u16string& DxfFullPath) {
    ThreadFileNumbers numbers(state().files);
    const dxf::DxfContext ctx{services().codec, services().files, numbers, GetTempFolder()};
    // The caller's array is read in place where the COM layer can; anything else as a value.
    if (const auto cells = ExtractArray.read_cells()) return dxf::dxf_update(ctx, *cells, DxfFullPath);
    return dxf::dxf_update(ctx, ExtractArray.current(), DxfFullPath);
}

}  // namespace tav
