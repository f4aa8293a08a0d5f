// The current layer, layer states and the layer table, through the command-line layer command.
#include "automation/body.h"
#include "core/text.h"
#include "core/value_convert.h"
#include "operations/drawing_file_link.h"
#include "operations/op_support.h"
#include "operations/operation_rules.h"

namespace tav {

using namespace ops;

namespace {

constexpr char16_t kStateOptions[] = u"ｵﾌﾟｼｮﾝを入力*";

// Deletes a state Tavolin left in the drawing and stops at the layer-state options.
void open_layer_states(Body& body) {
    post(body, u"_-LAYER A D Tavolin");
    if (skip(body, kStateOptions) == -1) throw OperationFailure{kErrCommandFailed, kIdleTooEarly};
}

std::u16string state_file(Body& body) { return body.GetTempFolder() + u"Tavolin"; }

}  // namespace

bool Body::acSetCLayer(const std::u16string& LayerName, const Value& LayerColor, const std::u16string& LineType,
                       const Value& LineWeight, const std::u16string& PrintOut, bool OverWrite) {
    return run_operation(u"acSetCLayer", [&] {
        require_connection();
        // A name the layer command would refuse is reported before anything is typed.
        if (!valid_layer_name(ExpandCarets(LayerName)))
            throw OperationFailure{kErrCommandFailed, u"画層名「" + LayerName + u"」は画層名として使用できません。"};
        const std::u16string color = typed_value(LayerColor);
        const std::u16string weight = typed_value(LineWeight);
        operations::check_input_text(*this, "LayerColor", color);
        operations::check_input_text(*this, "LineType", LineType);
        operations::check_input_text(*this, "LineWeight", weight);
        operations::check_input_text(*this, "PrintOut", PrintOut);

        // Ends the undo group begun below and the step before it, and fails with the detail.
        auto undo_and_fail = [&](const std::u16string& detail) {
            error().ErrDetail = detail;
            PostRestoreCommand(u"^C^C_UNDO E _UNDO 1 ");
            throw OperationFailure{kErrCommandFailed, detail};
        };

        require(acEscapeCommand());
        post(*this, u"_-LAYER S " + LayerName + u"^M");
        const int32_t current = wait(*this, u"ｵﾌﾟｼｮﾝ*|現在層にする*");
        if (current == -1) undo_and_fail(kIdleTooEarly);
        const bool make = !(current == 0 && !OverWrite);
        if (make) {
            post(*this, u"^C^M");
            post(*this, u"_UNDO BE^M");
            post(*this, u"-LAYER M " + LayerName + u"^M");
            if (!color.empty()) {
                post(*this, u"C " + color + u"^M");
                if (wait(*this, u"ｵﾌﾟｼｮﾝ*|色の英語名*を入力: |*設定する*") != 2)
                    undo_and_fail(u"色の設定が出来ませんでした。");
                post(*this, u"^M");
            }
            if (!LineType.empty()) {
                post(*this, u"L " + LineType + u"^M");
                if (wait(*this, u"ｵﾌﾟｼｮﾝ*|*設定する*") == 0) undo_and_fail(u"線種の設定が出来ませんでした。");
                post(*this, u"^M");
            }
            if (!weight.empty()) {
                post(*this, u"LW " + weight + u"^M");
                // The last pattern is the lineweight prompt that shows its range: asked again.
                if (wait(*this, u"ｵﾌﾟｼｮﾝ*|線の太さ*を入力: |*設定する*|線の太さを入力 (*") != 2)
                    undo_and_fail(u"線の太さの設定が出来ませんでした。");
                post(*this, u"^M");
            }
            if (!PrintOut.empty()) post(*this, to_upper(PrintOut) == u"N" ? u"P N^M^M" : u"P P^M^M");
        }
        post(*this, u"^M");
        // The layer and its settings become one undo step: a later UNDO takes them back
        // together, and the commands after this one are undone one by one again.
        if (make) post(*this, u"_UNDO E ");
    });
}

bool Body::acSaveLayerState() {
    return run_operation(u"acSaveLayerState", [&] {
        require_connection();
        require(acEscapeCommand());
        open_layer_states(*this);
        send(*this, u"S Tavolin^M'GRAPHSCR^M^M", kStateOptions);

        const std::u16string file = state_file(*this) + u".las";
        const drawing_file_link::FileStamp before = drawing_file_link::stamp(file);
        post(*this, u"EX Tavolin^M");
        post(*this, state_file(*this) + u"^M");
        if (wait(*this, u"*置き換えますか*|ｵﾌﾟｼｮﾝを入力*") == 0) send(*this, u"Y ", kStateOptions);
        post(*this, u"^C^C_-LAYER A D Tavolin^M");
        post(*this, u"^C^C");
        // An export that could not write leaves the old file: its layers are not the drawing's.
        if (drawing_file_link::stamp(file) == before)
            throw OperationFailure{kErrCommandFailed, u"画層状態ファイル「" + file + u"」を書き出せませんでした。"};

        const std::u16string copy = state_file(*this) + u".tmp";
        require(prFileCopy(file, copy));
        drawing_file_link::write_text(file, rewrite_layer_state(drawing_file_link::read_lines(copy)));
    });
}

bool Body::acLoadLayerState() {
    return run_operation(u"acLoadLayerState", [&] {
        require_connection();
        require(acEscapeCommand());
        open_layer_states(*this);
        post(*this, u"I " + state_file(*this) + u"^M");
        post(*this, u"R Tavolin^M");
        if (wait(*this, u"復元する画層状態*|ｵﾌﾟｼｮﾝを入力*") == 0) {
            // The layer command is left waiting for a state name: cancelled, so the CAD
            // application is idle again after the failure.
            error().ErrDetail = u"復元する画層状態が見つかりませんでした。。";
            PostRestoreCommand(u"^C^C");
            throw OperationFailure{kErrCommandFailed, u"復元する画層状態が見つかりませんでした。。"};
        }
        post(*this, u"^C^C");
    });
}

bool Body::acGetLayerList(RefArg& retLayerCount) {
    LayerTable.clear();
    retLayerCount.set(Value::int16(0));
    return run_operation(u"acGetLayerList", [&] {
        require_connection();
        require(acSaveLayerState());
        LayerTable = read_layer_table(drawing_file_link::read_lines(state_file(*this) + u".las"));
        const auto n = static_cast<int32_t>(LayerTable.size());
        retLayerCount.set(n <= 32767 ? Value::int16(static_cast<int16_t>(n)) : Value::int32(n));
    });
}

bool Body::GetLayerInfo(int32_t LayerIndex, RefArg& LayerName, RefArg& LayerVisible, RefArg& LayerFreezed,
                        RefArg& LayerLocked, RefArg& LayerColor, RefArg& LType, RefArg& LWeight, RefArg& PrintOut,
                        RefArg& PrintStyle) {
    return run_operation(u"GetLayerInfo", [&] {
        // An empty table has no bounds to check against.
        if (LayerTable.empty()) throw_subscript_out_of_range();
        if (LayerIndex < 1 || static_cast<size_t>(LayerIndex) > LayerTable.size())
            throw OperationFailure{kErrCommandFailed, u"不正なインデックスを指定しました。"};
        const LayerInfo& layer = LayerTable[static_cast<size_t>(LayerIndex) - 1];
        LayerName.set(Value::text(layer.Name));
        LayerVisible.set(Value::boolean(layer.Visible));
        LayerFreezed.set(Value::boolean(layer.Freezed));
        LayerLocked.set(Value::boolean(layer.Locked));
        LayerColor.set(Value::text(layer.Color));
        LType.set(Value::text(layer.LType));
        LWeight.set(Value::text(layer.LWeight));
        PrintOut.set(Value::text(layer.PrintOut));
        PrintStyle.set(Value::text(layer.PrintStyle));
    });
}

bool Body::prFileCopy(const std::u16string& source, const std::u16string& target) {
    return run_operation(u"prFileCopy", [&] { drawing_file_link::copy_file(source, target); });
}

}  // namespace tav
