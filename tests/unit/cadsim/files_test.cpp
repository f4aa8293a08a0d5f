// Layer states, drawing files, scripts and DXF exchange, driven with the command texts a client types.
#include <gtest/gtest.h>

#include "engine/dxf.h"
#include "engine/layer_state.h"
#include "session.h"

namespace cadsim::test {
namespace {

// Drives layer states, drawing files, scripts and DXF exchange through typed commands, with the
// map s.files.files playing the disk: a test puts contents under a path beforehand or reads back
// what a command wrote. Most checks then look at the prompt or the model dump, so the order of
// steps within a test matters, as later ones rely on files and layers left by earlier ones. The
// layer state format, the DXF version codes and the DXF reader and writer are also called
// directly, without going through commands.
const char kTemp[] = "C:\\temp\\";

// A is made red and switched off, B is locked, and the state is saved, exported and deleted. The
// layers are then changed, and the import has to bring the saved values back from the file.
TEST(LayerStates, SaveExportImportRestoreRoundTrip) {
  Session s;
  s.run({"type -LAYER N A,B^MC 1^MA^MOFF A^MLO B^M^M"});
  // The save sequence: delete a left-over state, save, export, delete again.
  s.run({"type _-LAYER A D Tavolin", "enter"});
  // rfind with start 0 tests whether the prompt begins with this text. Deleting a state that does
  // not exist must still lead back to an options prompt, or the S typed next would land in the
  // wrong question.
  EXPECT_EQ(s.engine->prompt_line().rfind("オプションを入力", 0), 0u) << s.engine->prompt_line();
  // The apostrophe runs GRAPHSCR inside the save that is still open. The first ^M after it enters
  // that name, the second answers the question the save had left.
  s.run({"type S Tavolin^M'GRAPHSCR^M^M"});
  EXPECT_EQ(s.engine->prompt_line().rfind("オプションを入力 [?/保存(S)", 0), 0u) << s.engine->prompt_line();
  s.run({"type EX Tavolin^M", std::string("type ") + kTemp + "Tavolin^M"});
  EXPECT_EQ(s.engine->prompt_line().rfind("オプションを入力 [?/保存(S)", 0), 0u);
  s.run({"type ^C^C_-LAYER A D Tavolin^M", "type ^C^C"});
  // The path was typed without an extension, so the export has to add .las.
  ASSERT_TRUE(s.files.exists("C:\\temp\\Tavolin.las"));
  const std::string las = s.files.files["C:\\temp\\Tavolin.las"];
  // The pairs are group code and value. The flags under 90 are 9 for A and 12 for B: they share 8,
  // and A, being off, adds 1 while B, being locked, adds 4.
  EXPECT_NE(las.find("8\r\nA\r\n90\r\n9\r\n62\r\n1\r\n6\r\nContinuous\r\n370\r\n-3\r\n"), std::string::npos) << las;
  EXPECT_NE(las.find("8\r\nB\r\n90\r\n12\r\n"), std::string::npos);
  EXPECT_FALSE(s.dump_has("layerstate "));

  // A second export to the same file asks before replacing it.
  s.run({"type _-LAYER A S Tavolin^M^MEX Tavolin^M", std::string("type ") + kTemp + "Tavolin^M"});
  EXPECT_EQ(s.engine->prompt_line(), "置き換えますか? [はい(Y)/いいえ(N)] <N>: ") << s.engine->history();
  s.run({"type Y ^C^C"});

  // Change the layers, then the load sequence puts them back.
  s.run({"type -LAYER ON A^MU B^MC 5 A^M^M"});
  s.files.files["C:\\temp\\Tavolin.las"] = replace_all(las, "91\r\n511", "91\r\n511");
  s.run({"type _-LAYER A D Tavolin", "enter", std::string("type I ") + kTemp + "Tavolin^MR Tavolin^M"});
  EXPECT_EQ(s.engine->prompt_line().rfind("オプションを入力 [?/保存(S)", 0), 0u) << s.engine->prompt_line();
  s.run({"type ^C^C"});
  EXPECT_TRUE(s.dump_has("layer A color=1 ltype=Continuous lw=-3 plot=1 on=0 frozen=0 locked=0"));
  EXPECT_TRUE(s.dump_has("layer B color=7 ltype=Continuous lw=-3 plot=1 on=1 frozen=0 locked=1"));
  // The three layers are A, B and layer 0.
  EXPECT_TRUE(s.dump_has("layerstate Tavolin layers=3"));
}

TEST(LayerStates, FileFormatRoundTrips) {
  // The second layer's values differ from those of a newly made layer, so a field lost on the way
  // would not pass unnoticed.
  LayerState st{"S1", {Layer{"0"}, Layer{"Walls", 3, "DASHED", 50, false, false, true, true, "Color_3"}}, 511};
  LayerState back;
  ASSERT_TRUE(parse_layer_state(format_layer_state(st), back));
  ASSERT_EQ(back.layers.size(), 2u);
  EXPECT_EQ(back.name, "S1");
  EXPECT_EQ(back.layers[1].color, 3);
  EXPECT_EQ(back.layers[1].linetype, "DASHED");
  EXPECT_EQ(back.layers[1].lineweight, 50);
  EXPECT_FALSE(back.layers[1].plot);
  EXPECT_TRUE(back.layers[1].frozen);
  EXPECT_TRUE(back.layers[1].locked);
  EXPECT_FALSE(parse_layer_state("0\r\nSECTION\r\n", back));
}

TEST(DrawingFiles, SaveasAsksBeforeReplacingAndTitlesTheDrawing) {
  Session s;
  // Empty contents are enough: the question depends on the file being there.
  s.files.files["C:\\d\\a.dwg"] = "";
  // FILEDIA 0 moves the file questions to the command line. The ^M after SAVEAS takes the default
  // format, and the quotes do not become part of the name.
  s.run({"type _LINE 0,0 1,1  FILEDIA 0 SAVEAS ^M\"C:\\d\\a.dwg\"^M"});
  EXPECT_EQ(s.engine->prompt_line(), "置き換えますか? [はい(Y)/いいえ(N)] <N>: ");
  s.run({"type Y "});
  EXPECT_TRUE(s.engine->idle());
  EXPECT_TRUE(s.dump_has("file=C:\\d\\a.dwg titled=1"));
  EXPECT_TRUE(s.dump_has("var DWGTITLED=1 ro"));
  EXPECT_NE(s.files.files["C:\\d\\a.dwg"].find("LINE"), std::string::npos);
  // SAVE keeps the name without a question.
  s.run({"type SAVE ^M"});
  EXPECT_TRUE(s.engine->idle());
  // NEW empties the drawing; OPEN reads the saved one back.
  s.run({"type NEW .^M"});
  // The session began with Drawing1, so the new, untitled drawing counts on to 2.
  EXPECT_TRUE(s.dump_has("file=Drawing2.dwg titled=0"));
  EXPECT_FALSE(s.dump_has("entity "));
  s.run({"type OPEN \"C:\\d\\a.dwg\"^M"});
  EXPECT_TRUE(s.dump_has("file=C:\\d\\a.dwg titled=1"));
  EXPECT_TRUE(s.dump_has("LINE layer=0 color=BYLAYER ltype=ByLayer lw=-1 from=0,0,0 to=1,1,0"));
}

TEST(DrawingFiles, ScriptRunsItsLines) {
  Session s;
  s.files.files["C:\\t\\acScript.scr"] = "'FILEDIA 1\r\n_CIRCLE 0,0 2\r\n";
  // FILEDIA is set to 0 first, so the 1 found at the end can be credited to the script's first
  // line.
  s.run({"type 'FILEDIA 0 'SCRIPT ", "type \"C:\\t\\acScript.scr\"^M"});
  EXPECT_TRUE(s.engine->idle());
  EXPECT_TRUE(s.dump_has("CIRCLE layer=0"));
  EXPECT_TRUE(s.dump_has("var FILEDIA=1\n"));
}

TEST(DxfExchange, SelectionGoesOutAndComesBackExploded) {
  Session s;
  s.run({"type _LINE 0,0 10,0  _CIRCLE 5,5 2 -TEXT BL 1,1 2.5 0 日本語^M"});
  // Select the last two objects, then the option tail of the output.
  s.run({"type _SELECT ", "select id 2 3", "type _SELECT P^M^M"});
  // O P takes the previous selection, the circle and the text; the blank after P ends it, and 16
  // is the precision.
  s.run({"type _FILEDIA 0^M_DXFOUT^MC:\\t\\Tavolin.dxf^MO P  V 2000 16^M_FILEDIA 1^M"});
  ASSERT_TRUE(s.engine->idle()) << s.engine->prompt_line();
  const std::string dxf = s.files.files["C:\\t\\Tavolin.dxf"];
  EXPECT_NE(dxf.find("  1\r\nAC1015\r\n"), std::string::npos);
  // The line breaks on both sides keep names such as LWPOLYLINE from matching.
  EXPECT_EQ(dxf.find("\r\nLINE\r\n"), std::string::npos);
  EXPECT_NE(dxf.find("  0\r\nCIRCLE\r\n"), std::string::npos);
  EXPECT_NE(dxf.find(" 40\r\n2.0\r\n"), std::string::npos);
  EXPECT_NE(dxf.find("  1\r\n日本語\r\n"), std::string::npos);
  EXPECT_EQ(dxf.substr(dxf.size() - 10), "  0\r\nEOF\r\n");

  // The asterisk inserts the separate objects instead of a block, hence the new entities 4 and 5.
  s.run({"type _-INSERT^M*C:\\t\\Tavolin.dxf^M"});
  EXPECT_EQ(s.engine->prompt_line(), "挿入位置を指定 または [基点(B)/尺度(S)/回転(R)]: ");
  // Insertion point 100,0, scale 1 and angle 0 move the centre from 5,5 to 105,5.
  s.run({"type 100,0 1 0^M"});
  EXPECT_TRUE(s.engine->idle());
  EXPECT_TRUE(s.dump_has("entity 4 CIRCLE layer=0 color=BYLAYER ltype=ByLayer lw=-1 center=105,5,0 radius=2"));
  EXPECT_TRUE(s.dump_has("entity 5 TEXT"));
}

// The question comes after version and precision have been given, and Y then replaces "old".
TEST(DxfExchange, ExistingFileIsReplacedOnlyAfterTheQuestion) {
  Session s;
  s.files.files["C:\\t\\x.dxf"] = "old";
  s.run({"type _LINE 0,0 1,0  _SELECT ALL^M^M_FILEDIA 0^M_DXFOUT^MC:\\t\\x.dxf^MV R12 6^M"});
  EXPECT_EQ(s.engine->prompt_line(), "置き換えますか? [はい(Y)/いいえ(N)] <N>: ");
  s.run({"type Y^M"});
  const std::string dxf = s.files.files["C:\\t\\x.dxf"];
  EXPECT_NE(dxf.find("AC1009"), std::string::npos);
  EXPECT_NE(dxf.find(" 11\r\n1.0\r\n"), std::string::npos);
}

struct VersionCase {
  const char* keyword;
  const char* code;
};

class DxfVersions : public ::testing::TestWithParam<VersionCase> {};

TEST_P(DxfVersions, KeywordGivesTheHeaderCode) {
  EXPECT_EQ(dxf_version_code(GetParam().keyword), GetParam().code);
}

// The last row is the refusal: an unknown keyword gives an empty code, not some default version.
const VersionCase kVersions[] = {{"R12", "AC1009"}, {"2000", "AC1015"}, {"2004", "AC1018"}, {"2007", "AC1021"}, {"9", ""}};
INSTANTIATE_TEST_SUITE_P(Dxf, DxfVersions, ::testing::ValuesIn(kVersions));

TEST(DxfExchange, ReaderTakesWhatTheWriterWrites) {
  Session s;
  s.run({"type -LAYER M Red^MC 1^M^M^M_RECTANGLE 0,0 3,2 _CIRCLE 1,1 0.5 "});
  // R12 has no LWPOLYLINE, so the two versions store the rectangle differently, yet the reader
  // must return the same closed polyline of four points.
  for (const char* version : {"R12", "2004"}) {
    DxfContent c;
    ASSERT_TRUE(read_dxf(write_dxf(s.engine->model(), nullptr, version, 8), c)) << version;
    ASSERT_EQ(c.entities.size(), 2u) << version;
    EXPECT_EQ(c.entities[0].type, EntityType::polyline);
    EXPECT_EQ(c.entities[0].points.size(), 4u);
    EXPECT_TRUE(c.entities[0].closed);
    EXPECT_EQ(c.entities[0].layer, "Red");
    EXPECT_DOUBLE_EQ(c.entities[1].radius, 0.5);
    bool red = false;
    // Searched by name, so the test does not depend on the order of the layer table.
    for (auto& l : c.layers) red = red || (l.name == "Red" && l.color == 1);
    EXPECT_TRUE(red) << version;
  }
}

}  // namespace
}  // namespace cadsim::test
