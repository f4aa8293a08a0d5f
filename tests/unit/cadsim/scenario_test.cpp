// Scenario lines, start options, the scripted user's timing and the control-channel requests.
#include <gtest/gtest.h>

#include "session.h"

namespace cadsim::test {
namespace {

// Covers the way from a scenario line to an answer in the engine, along with the start options,
// the input log and the control requests. parse_scenario_line turns a line into a ScenarioItem; if
// that is an answer, it goes into the ScriptedUser queue, and tick() hands it over once a fitting
// prompt is open and the think time has passed. The current time is an argument of tick(), so the
// tests choose it freely and never sleep. Control requests reach the same queue and engine by
// text. A last test checks the length limit of the history.
struct LineCase {
  const char* line;
  // When false, the line must be refused, and the two fields below are not looked at.
  bool ok;
  ScenarioItem::Kind kind;
  // Compared for s_answer rows; in the other rows a_point is a filler.
  Answer::Kind answer;
};

class ScenarioLines : public ::testing::TestWithParam<LineCase> {};

TEST_P(ScenarioLines, Parse) {
  ScenarioItem item;
  std::string error;
  EXPECT_EQ(parse_scenario_line(GetParam().line, item, error), GetParam().ok) << error;
  if (GetParam().ok) {
    EXPECT_EQ(item.kind, GetParam().kind);
    if (item.kind == ScenarioItem::s_answer) {
      EXPECT_EQ(item.answer.kind, GetParam().answer);
    }
  }
}

// A point needs at least two coordinates, and corner yields the same kind of answer as point. A
// comment line is accepted but gives s_none, which sets it apart from a refused line. A bracketed
// command list must be closed, name a command and be followed by an answer to a prompt; wait and
// setvar do not answer one, so "[ID] wait 100" is refused.
const LineCase kLines[] = {
    {"point 1,2", true, ScenarioItem::s_answer, Answer::a_point},
    {"corner 1,2,3", true, ScenarioItem::s_answer, Answer::a_point},
    {"point 1", false, ScenarioItem::s_none, Answer::a_point},
    {"distance 2.5", true, ScenarioItem::s_answer, Answer::a_distance},
    {"select 3", true, ScenarioItem::s_answer, Answer::a_select_count},
    {"select all", true, ScenarioItem::s_answer, Answer::a_select_all},
    {"select id 1 2,3", true, ScenarioItem::s_answer, Answer::a_select_ids},
    {"select", false, ScenarioItem::s_none, Answer::a_point},
    {"escape", true, ScenarioItem::s_answer, Answer::a_escape},
    {"enter", true, ScenarioItem::s_answer, Answer::a_enter},
    {"text A^M", true, ScenarioItem::s_answer, Answer::a_text},
    {"hold left 500", true, ScenarioItem::s_answer, Answer::a_hold},
    {"hold elbow 500", false, ScenarioItem::s_none, Answer::a_point},
    {"wait 100", true, ScenarioItem::s_answer, Answer::a_wait},
    {"setvar LUPREC 2", true, ScenarioItem::s_setvar, Answer::a_point},
    {"setenv Name some value", true, ScenarioItem::s_setenv, Answer::a_point},
    {"type _LINE 0,0 1,1 ^M", true, ScenarioItem::s_type, Answer::a_point},
    {"pick 1 2", true, ScenarioItem::s_pick, Answer::a_point},
    {"# comment", true, ScenarioItem::s_none, Answer::a_point},
    {"jump 3", false, ScenarioItem::s_none, Answer::a_point},
    {"[ID] point 1,2", true, ScenarioItem::s_answer, Answer::a_point},
    {"[_SELECT, DXFOUT] select 2", true, ScenarioItem::s_answer, Answer::a_select_count},
    {"[ID] text A B", true, ScenarioItem::s_answer, Answer::a_text},
    {"[ID point 1,2", false, ScenarioItem::s_none, Answer::a_point},
    {"[] point 1,2", false, ScenarioItem::s_none, Answer::a_point},
    {"[ID]", false, ScenarioItem::s_none, Answer::a_point},
    {"[ID] wait 100", false, ScenarioItem::s_none, Answer::a_point},
    {"[ID] setvar LUPREC 2", false, ScenarioItem::s_none, Answer::a_point},
};

INSTANTIATE_TEST_SUITE_P(Scenario, ScenarioLines, ::testing::ValuesIn(kLines));

// Blanks end entries in typed text, so trimming them would leave the command unfinished.
TEST(Scenario, TypeKeepsTrailingBlanks) {
  ScenarioItem item;
  std::string error;
  ASSERT_TRUE(parse_scenario_line("type _ID  ", item, error));
  EXPECT_EQ(item.value, "_ID  ");
}

// The arguments of tick() used here are the engine, the current time and the think time, both in
// milliseconds. The prompt is first seen at 100 with 50 to think, so the answer is due at 150: the
// tick at 100 gives nothing, the one at 160 does.
TEST(ScriptedUser, AnswersFittingPromptsInOrderAfterTheThinkTime) {
  Session s;
  ScriptedUser user;
  user.add(Answer{Answer::a_point, Point{1, 2, 0}});
  Answer esc;
  esc.kind = Answer::a_escape;
  user.add(esc);
  user.tick(*s.engine, 0, 50, nullptr);  // idle: nothing fits
  EXPECT_EQ(user.pending(), 2u);
  s.type("_ID ");
  user.tick(*s.engine, 100, 50, nullptr);  // the prompt is new: think first
  EXPECT_EQ(user.pending(), 2u);
  user.tick(*s.engine, 160, 50, nullptr);
  EXPECT_EQ(user.pending(), 1u);
  EXPECT_NE(s.engine->history().find("X = 1.0000     Y = 2.0000"), std::string::npos);
  user.tick(*s.engine, 1000, 50, nullptr);  // escape waits for a prompt other than the idle one
  EXPECT_EQ(user.pending(), 1u);
  s.type("_ID ");
  // With no think time the answer goes out in the same tick that first sees the prompt.
  user.tick(*s.engine, 2000, 0, nullptr);
  EXPECT_EQ(user.pending(), 0u);
  EXPECT_TRUE(s.engine->idle());
}

TEST(Scenario, CommandListAndTextAfterIt) {
  ScenarioItem item;
  std::string error;
  ASSERT_TRUE(parse_scenario_line("[_select, .DXFOUT] text a b ", item, error)) << error;
  // Names are stored in one form: blanks around them and a leading _ or . are dropped and letters
  // are capitalised, so either spelling in a scenario means the same command.
  EXPECT_EQ(item.answer.commands, (std::vector<std::string>{"SELECT", "DXFOUT"}));
  EXPECT_EQ(item.answer.text, "a b ");
}

// An answer meant for one command waits through another command's prompts of the same kind,
// and each answer given is reported with the prompt it answered.
TEST(ScriptedUser, AnswersOnlyTheCommandsItIsMeantFor) {
  Session s;
  ScriptedUser user;
  std::vector<std::string> given;
  // Joins the two texts with "|" so that the checks below can split them again.
  user.on_answer = [&](const std::string& line, const std::string& prompt) { given.push_back(line + "|" + prompt); };
  for (auto line : {"[ID] point 10,20", "point 5,5"}) {
    ScenarioItem item;
    std::string error;
    ASSERT_TRUE(parse_scenario_line(line, item, error)) << error;
    user.add(item.answer);
  }
  s.type("_LINE ");
  user.tick(*s.engine, 1000, 0, nullptr);  // LINE asks for a point: not the request the answer is for
  // Both stay queued although the second would fit LINE: answers go out in order, and the one at
  // the front holds back those behind it.
  EXPECT_EQ(user.pending(), 2u);
  EXPECT_TRUE(given.empty());
  // Finishes LINE by hand, because ID has to be the running command before the first answer can
  // go.
  s.type("0,0 1,0 ^M");
  ASSERT_TRUE(s.engine->idle());
  s.type("_ID ");
  user.tick(*s.engine, 2000, 0, nullptr);
  EXPECT_NE(s.engine->history().find("X = 10.0000     Y = 20.0000"), std::string::npos) << s.engine->history();
  // One answer was given: ID ended with its point, and at the idle prompt the second has nothing
  // to answer.
  ASSERT_EQ(given.size(), 1u);
  // The reported line carries its bracketed command list, not just the answer.
  EXPECT_EQ(given[0].substr(0, given[0].find('|')), "[ID] point 10,20");
  EXPECT_NE(given[0].find('|'), given[0].size() - 1);  // the prompt is there
  // The answer without brackets takes any point request, LINE's too.
  s.type("_LINE ");
  user.tick(*s.engine, 3000, 0, nullptr);
  EXPECT_EQ(user.pending(), 0u);
  EXPECT_EQ(given.size(), 2u);
  s.type("^C");
}

TEST(InputLogFormat, AnswerLinesNameTheAnswerAndThePrompt) {
  LogEntry e;
  e.kind = LogEntry::answer;
  e.text = "[ID] point 1,2";
  e.prompt = "点を指定: ";
  EXPECT_EQ(InputLog::format(e), "answer [ID] point 1,2 at 点を指定: ");
}

// Hold and wait leave the queue in the first tick, so one of three entries remains. The wait of
// 500 started at time 0 and still blocks the point at 400; at 500 exactly it is over.
TEST(ScriptedUser, HoldAndWaitDoNotWaitForAPrompt) {
  Session s;
  ScriptedUser user;
  Answer hold;
  hold.kind = Answer::a_hold;
  hold.key = 1;
  hold.ms = 300;
  Answer wait;
  wait.kind = Answer::a_wait;
  wait.ms = 500;
  user.add(hold);
  user.add(wait);
  user.add(Answer{Answer::a_point, Point{5, 5, 0}});
  int held = 0;
  s.type("_ID ");
  // Packs both arguments into one number: key 1 and 300 ms give 1300.
  user.tick(*s.engine, 0, 0, [&](int key, int ms) { held = key * 1000 + ms; });
  EXPECT_EQ(held, 1300);
  EXPECT_EQ(user.pending(), 1u);
  // No hold is left in the queue, so no callback is needed from here on.
  user.tick(*s.engine, 400, 0, nullptr);
  EXPECT_EQ(user.pending(), 1u);
  user.tick(*s.engine, 500, 0, nullptr);
  EXPECT_EQ(user.pending(), 0u);
}

TEST(Options, ParseAndRefuse) {
  AppOptions o;
  std::string error;
  ASSERT_TRUE(parse_options({"--version-class", "2007", "--edition", "lt", "--read-only", "LUPREC", "--text-height",
                             "2.5", "--input-delay", "200", "--think", "10", "--acadver", "16.2s"},
                            o, error))
      << error;
  EXPECT_EQ(o.engine.version, VersionClass::v2007);
  EXPECT_EQ(o.engine.edition, Edition::lt);
  EXPECT_EQ(o.engine.read_only, std::vector<std::string>{"LUPREC"});
  EXPECT_DOUBLE_EQ(*o.engine.fixed_text_height, 2.5);
  EXPECT_EQ(o.input_delay_ms, 200);
  EXPECT_EQ(o.engine.acadver, "16.2s");
  // Every parse gets its own AppOptions, so values from an earlier one cannot satisfy a later
  // check.
  AppOptions h;
  ASSERT_TRUE(parse_options({"--history-lines", "10000"}, h, error)) << error;
  EXPECT_EQ(h.engine.history_lines, 10000u);
  // One case for each kind of refusal: an unsupported value, an option without its value, an
  // unknown option, and a history length of zero.
  for (auto bad : std::vector<std::vector<std::string>>{
           {"--version-class", "2010"}, {"--think"}, {"--bogus"}, {"--history-lines", "0"}}) {
    AppOptions x;
    EXPECT_FALSE(parse_options(bad, x, error)) << bad[0];
  }
  EXPECT_NE(help_text().find("--version-class"), std::string::npos);
  AppOptions q;
  ASSERT_TRUE(parse_options({"--list", "--pid", "42"}, q, error)) << error;
  // --list is a short form that results in the dump query.
  EXPECT_EQ(q.query, "dump");
  EXPECT_EQ(q.query_pid, 42u);
  AppOptions q2;
  ASSERT_TRUE(parse_options({"--query", "log"}, q2, error)) << error;
  EXPECT_EQ(q2.query, "log");
  AppOptions q3;
  // A process id that is not a number must fail and not turn into 0.
  EXPECT_FALSE(parse_options({"--pid", "x"}, q3, error));
}

TEST(Control, RequestsAnswerWithStatusAndPayload) {
  Session s;
  ScriptedUser user;
  InputLog log;
  LogEntry e;
  e.kind = LogEntry::copydata;
  // Larger than the four characters of the text, which shows that the log prints the recorded
  // count and does not work it out.
  e.bytes = 5;
  e.text = "_ID\r";
  log.add(e);
  std::string reply;
  ASSERT_TRUE(handle_request("log", *s.engine, user, log, reply));
  // The carriage return is written as a backslash and r, which keeps the entry on one line of the
  // reply.
  EXPECT_EQ(reply, "ok\ntext A 5 _ID\\r\n");
  ASSERT_TRUE(handle_request("queue point 1,2", *s.engine, user, log, reply));
  EXPECT_EQ(reply, "ok\n");
  EXPECT_EQ(user.pending(), 1u);
  // A bad line is reported in the reply while the return value stays true; false is what quit
  // gives.
  ASSERT_TRUE(handle_request("queue bogus", *s.engine, user, log, reply));
  EXPECT_EQ(reply.rfind("error: ", 0), 0u);
  ASSERT_TRUE(handle_request("type _LINE 0,0 1,0  ", *s.engine, user, log, reply));
  ASSERT_TRUE(handle_request("dump", *s.engine, user, log, reply));
  EXPECT_NE(reply.find("entity 1 LINE"), std::string::npos);
  ASSERT_TRUE(handle_request("state", *s.engine, user, log, reply));
  // The two blanks at the end of the typed LINE ended the command, so the engine is idle again.
  EXPECT_NE(reply.find("idle=1\n"), std::string::npos);
  EXPECT_FALSE(handle_request("quit", *s.engine, user, log, reply));
}

}  // namespace
}  // namespace cadsim::test

namespace cadsim::test {
namespace {

// The history keeps the set number of lines, the newest ones, however many more come.
TEST(History, KeepsTheNewestLinesOfItsLength) {
  EngineOptions o;
  // An ID command adds three lines: the command, the point and the result. Seven lines therefore
  // hold all of 40 and 39 and the result line of 38, so X = 37 must be gone.
  o.history_lines = 7;
  Session s(VersionClass::v2004, o);
  for (int i = 1; i <= 40; ++i) s.run({"type _ID " + std::to_string(i) + ",2 "});
  const std::string h = s.engine->history();
  // Seven lines, each ended by CR LF, then the prompt.
  size_t ends = 0;
  // Steps over both characters of a line end before searching on. The open prompt has no line end
  // and is not counted.
  for (size_t p = h.find("\r\n"); p != std::string::npos; p = h.find("\r\n", p + 2)) ++ends;
  EXPECT_EQ(ends, 7u) << h;
  EXPECT_NE(h.find("X = 40.0000"), std::string::npos) << h;
  EXPECT_EQ(h.find("X = 37.0000"), std::string::npos) << h;
  const std::string prompt = "コマンド:";
  // The limit must not cost the prompt: it follows the seven lines as the last text.
  EXPECT_EQ(h.substr(h.size() - prompt.size()), prompt) << h;
}

}  // namespace
}  // namespace cadsim::test
