// The script manager and script objects: loading, handles, handler calls, globals and the queue.
#include <gtest/gtest.h>

#include <functional>
#include <list>
#include <string>
#include <utility>
#include <vector>

extern "C" {
#include <lua.h>
}

#include "ScriptTestSupport.h"
#include "script/Script.h"
#include "script/ScriptManager.h"
#include "support/LogCapture.h"

namespace {

using Vorngen::CScript;
using Vorngen::CScriptManager;
using Vorngen::ScriptHandle;
using Vorngen::ScriptValue;

// Runs short Lua scripts held in memory through a real script manager and checks what they record,
// what is logged and what the calls return. SetUp opens a Lua state without a main script and
// gives it a RECORD function that appends to `records`. A test loads code with Load, calls the
// manager with the returned handle, then compares the records, the log and often the height of the
// Lua stack, which each call has to leave as it found it. RECORD lives in the Lua state, so a test
// that calls Create again must register it again before new scripts can use it.
class ScriptManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    manager.SetSource(&source);
    manager.SetHost(&host);
    ASSERT_TRUE(manager.Create(nullptr));
    scripttest::RegisterRecord(manager, records);
  }

  // The code has to define a table named after the file in capitals: notify.scp needs NOTIFY. A
  // failed load marks the test as failed but still returns the handle, which then belongs to no
  // script.
  ScriptHandle Load(const std::string& file, const std::string& code) {
    source.Add(file, code);
    ScriptHandle h = CScriptManager::NewScriptHandle();
    EXPECT_TRUE(manager.CreateScript(nullptr, h, file.c_str())) << file;
    return h;
  }

  // Registers a global C function that runs `call` (which may call into the manager).
  void RegisterCall(const char* name, std::function<void()> call) {
    // The function object is stored in `calls`, a list, whose elements keep their address when
    // more are added.
    scripttest::RegisterCall(manager, calls, name, std::move(call));
  }

  // A number is cut to its whole part, so 2.5 gives "2". The kind starts at -1 because a value of
  // an unsupported type, such as a table, leaves it unchanged; that and nil both give "?".
  std::string Global(const char* name) {
    ScriptValue v;
    v.kind = -1;
    manager.GetValueWithName(name, &v);
    return v.kind == 1 ? std::to_string(static_cast<int>(v.number)) : v.kind == 2 ? v.text : "?";
  }

  testsupport::LogCapture log;
  scripttest::MemorySource source;
  scripttest::RecordingHost host;
  std::list<std::function<void()>> calls;  // before the manager: they outlive its state
  CScriptManager manager;
  std::vector<std::string> records;
};

TEST_F(ScriptManagerTest, HandlesCountUpAndAreNeverReused) {
  ScriptHandle a = CScriptManager::NewScriptHandle();
  ScriptHandle b = CScriptManager::NewScriptHandle();
  // The handle counter is static, so closing and reopening the state must not restart it. A handle
  // kept from before can then never name a newer script.
  manager.Destroy();
  ASSERT_TRUE(manager.Create(nullptr));
  ScriptHandle c = CScriptManager::NewScriptHandle();
  EXPECT_EQ(b, a + 1);
  EXPECT_EQ(c, b + 1);
}

TEST_F(ScriptManagerTest, TableNamesComeFromTheLastPartOfTheFileName) {
  // The name starts after the last backslash and loses its last four characters, whatever they
  // are: ABCD becomes empty, while ABC is too short to cut and stays whole. A forward slash does
  // not separate, so SCP/MENU.SCP gives SCP/MENU.
  const struct {
    const char* file;
    const char* table;
  } cases[] = {
      {"SCP\\GLOBAL.SCP", "GLOBAL"},
      {"SCP\\LEVELS\\ROOM1.SCP", "ROOM1"},
      {"SCP/MENU.SCP", "SCP/MENU"},
      {"ABC", "ABC"},
      {"ABCD", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(CScript::TableNameOf(c.file), c.table) << c.file;
  ScriptHandle h = Load("scp\\levels\\Room1.scp", "ROOM1 = {}");
  // The path is put in capitals before the table name is taken from it and before the source is
  // asked, so Room1 in the file name needs ROOM1 in the code.
  EXPECT_EQ(manager.FindScript(h)->GetTableName(), "ROOM1");
  EXPECT_EQ(manager.FindScript(h)->GetPath(), "SCP\\LEVELS\\ROOM1.SCP");
  EXPECT_EQ(source.reads.back(), "SCP\\LEVELS\\ROOM1.SCP");
}

TEST_F(ScriptManagerTest, CreateScriptRefusalsLeaveTheMapUnchanged) {
  ScriptHandle h = Load("first.scp", "FIRST = { Update = function() return 7 end }");
  source.Add("second.scp", "SECOND = {}");
  source.Add("broken.scp", "BROKEN = {");
  source.Add("tableless.scp", "x = 1");

  // The handle is already taken. The call must fail without replacing the first script, whose
  // Update still returns 7 and so gives true below.
  EXPECT_FALSE(manager.CreateScript(nullptr, h, "second.scp"));
  EXPECT_TRUE(log.Contains("Handle de script déja utilisé"));
  EXPECT_EQ(manager.FindScript(h)->GetTableName(), "FIRST");
  EXPECT_TRUE(manager.ScriptUpdate(h, 0));

  EXPECT_FALSE(manager.CreateScript(nullptr, CScriptManager::NewScriptHandle(), nullptr));
  EXPECT_TRUE(log.Contains("( CScriptManager \\ CreateScript ) : Argument invalide"));
  // Three ways to fail with one message: a syntax error, a chunk that runs but makes no TABLELESS
  // table, and a file the source does not have. None may leave an entry in the map.
  for (const char* file : {"broken.scp", "tableless.scp", "missing.scp"}) {
    ScriptHandle other = CScriptManager::NewScriptHandle();
    EXPECT_FALSE(manager.CreateScript(nullptr, other, file)) << file;
    EXPECT_EQ(manager.FindScript(other), nullptr) << file;
    EXPECT_TRUE(log.Contains(std::string("Erreur de chargement du script '") + file + "'")) << file;
  }

  // Create was never called on this manager, so there is no Lua state to load into.
  CScriptManager closed;
  EXPECT_FALSE(closed.CreateScript(nullptr, 1, "first.scp"));
  EXPECT_TRUE(log.Contains("Erreur objet LUA non ouvert"));
}

TEST_F(ScriptManagerTest, NotifyPushesTypedArgumentsAndReadsANumber) {
  ScriptHandle h = Load("notify.scp", R"LUA(
    NOTIFY = {}
    function NOTIFY.Take(...)
      local s = ''
      for i = 1, arg.n do s = s .. type(arg[i]) .. ':' .. tostring(arg[i]) .. ' ' end
      RECORD(s)
      return 2
    end
    function NOTIFY.Text() return 'yes' end
    function NOTIFY.Nothing() end
    function NOTIFY.Broken() error('broken notify') end
    function GlobalTake(a) RECORD('global ' .. a) return a > 1 end
  )LUA");
  // Only the letters i, d, f and s take an argument here. The x and the space push nothing and use
  // nothing up, so "dx s" passes just 2.5 and the text.
  EXPECT_TRUE(manager.Notify(h, "Take", "dx s", 2.5, "text"));
  // A null text arrives as nil and still counts: arg.n is 3, which is why the loop in Take reaches
  // it.
  EXPECT_TRUE(manager.Notify(h, "Take", "ifs", 7, 0.25, nullptr));
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0], "number:2.5 string:text ");
  EXPECT_EQ(records[1], "number:7 number:0.25 nil:nil ");

  // True needs a number that is not zero. A text, no result, a missing function, an unknown handle
  // and a Lua error all give false, and only the log tells them apart.
  EXPECT_FALSE(manager.Notify(h, "Text", ""));
  EXPECT_FALSE(manager.Notify(h, "Nothing", ""));
  EXPECT_FALSE(manager.Notify(h, "Missing", ""));
  EXPECT_FALSE(manager.Notify(h + 1000, "Take", ""));
  EXPECT_FALSE(manager.Notify(h, "Broken", ""));
  EXPECT_TRUE(log.Contains("/** LUA ERROR\nbroken notify"));
  EXPECT_TRUE(
      log.Contains("Erreur dans CScriptManager::Notify() : l'exécution d'une fonction du "
                   "script NOTIFY a rencontré une erreur !"));

  // The overload without a handle calls a global function. 3 > 1 gives 1, so true; 1 > 1 gives
  // nil, so false; comparing the text "x" with 1 is a Lua error, reported under the function's
  // name.
  EXPECT_TRUE(manager.Notify("GlobalTake", "i", 3));
  EXPECT_FALSE(manager.Notify("GlobalTake", "i", 1));
  EXPECT_FALSE(manager.Notify("GlobalTake", "s", "x"));
  EXPECT_TRUE(log.Contains("l'exécution de la fonction GlobalTake a rencontré une erreur"));
  // After all these calls, failed ones included, nothing is left on the stack.
  EXPECT_EQ(lua_gettop(manager.GetLuaState()), 0);
}

TEST_F(ScriptManagerTest, HandlerResultsAndArgumentsFollowTheirHandler) {
  ScriptHandle h = Load("handlers.scp", R"LUA(
    HANDLERS = { mode = 'nothing' }
    function HANDLERS.Update(ms) return ms > 10 end
    function HANDLERS.ZoneClicNotify(zone, over, clic)
      RECORD('zone ' .. zone .. over .. clic)
      if HANDLERS.mode == 'one' then return 1 end
    end
    function HANDLERS.ActionNotify(name, event, data, value)
      RECORD('action ' .. name .. ' ' .. event .. ' ' .. type(data) .. ' ' .. value)
      if HANDLERS.mode == 'zero' then return 0 end
      if HANDLERS.mode == 'false' then return 1 > 2 end
    end
    function HANDLERS.WidgetNotify(cell, event, item, argument)
      RECORD('widget ' .. cell .. ' ' .. event .. ' [' .. item .. '] ' .. argument)
    end
    function HANDLERS.SoundNotify(sound, looped, ended, category)
      RECORD('sound ' .. sound .. looped .. ended .. category)
    end
    function HANDLERS.SpriteAnimNotify(s, a, x, y, z) RECORD('anim ' .. s .. a .. x .. y .. z) end
    function HANDLERS.SpriteNotify(s, over, clic) RECORD('sprite ' .. s .. over .. clic) end
  )LUA");
  // The limit is strict: 11 > 10 gives 1, while 10 > 10 gives nil, which reads as false.
  EXPECT_TRUE(manager.ScriptUpdate(h, 11));
  EXPECT_FALSE(manager.ScriptUpdate(h, 10));
  // A zone handler that returns nothing gives false; it has to return a number such as 1 to give
  // true.
  EXPECT_FALSE(manager.ZoneClicNotifyScript(h, "door", true, false));
  manager.DoString("HANDLERS.mode = 'one'");
  EXPECT_TRUE(manager.ZoneClicNotifyScript(h, "door", true, true));

  manager.DoString("HANDLERS.mode = 'nothing'");
  // Here silence means true, the reverse of the zone handler: only a returned 0 gives false. The
  // nil from 1 > 2 in the last mode therefore still gives true.
  EXPECT_TRUE(manager.ActionNotifyScript(h, "Fader", "Black", nullptr, -1));
  manager.DoString("HANDLERS.mode = 'zero'");
  EXPECT_FALSE(manager.ActionNotifyScript(h, "Fader", "Black", nullptr, 5));
  manager.DoString("HANDLERS.mode = 'false'");
  EXPECT_TRUE(manager.ActionNotifyScript(h, "Fader", "Black", nullptr, 5));

  // The null item reaches Lua as an empty string; as nil it would break the join in WidgetNotify.
  manager.WidgetNotifyScript(h, "cell1", "Clic", nullptr, "arg");
  manager.WidgetNotifyScript(h, "cell2", "Drop", "Key", "");
  manager.SoundNotifyScript(h, "door.wav", false, true, 3);
  manager.SpriteAnimNotifyScript(h, "cat", "walk", false, true, false);
  manager.SpriteNotifyScript(h, "cat", true, true);
  // Flags arrive as 1 and 0, so false, true and category 3 make "door.wav013". The action value is
  // passed as an unsigned 32-bit number, which turns -1 into 4294967295. Null data still arrives
  // as a userdata, not as nil.
  const std::vector<std::string> expected = {
      "zone door10",
      "zone door11",
      "action Fader Black userdata 4294967295",
      "action Fader Black userdata 5",
      "action Fader Black userdata 5",
      "widget cell1 Clic [] arg",
      "widget cell2 Drop [Key] ",
      "sound door.wav013",
      "anim catwalk010",
      "sprite cat11",
  };
  EXPECT_EQ(records, expected);
}

TEST_F(ScriptManagerTest, HandlersMissingAtLoadTimeAreNeverCalled) {
  ScriptHandle h = Load("bare.scp", "BARE = {}");
  // Each of these would return 0. For the zone and action calls that would read as false, so the
  // true results below show that they were not run.
  manager.DoString(
      "function BARE.ZoneClicNotify() RECORD('late zone') return 0 end "
      "function BARE.ActionNotify() RECORD('late action') return 0 end "
      "function BARE.Update() RECORD('late update') return 0 end");
  // Whether these two handlers exist is settled when the script is loaded; one absent then counts
  // as true without a call.
  EXPECT_TRUE(manager.ZoneClicNotifyScript(h, "z", true, true));
  EXPECT_TRUE(manager.ActionNotifyScript(h, "a", "b", nullptr, 0));
  EXPECT_FALSE(manager.ScriptUpdate(h, 0));  // Update is looked up at every call
  EXPECT_EQ(records, std::vector<std::string>{"late update"});
  // No script has the handle -1. The calls with a result give false, the others do nothing, and
  // each logs its own name.
  EXPECT_FALSE(manager.ScriptUpdate(-1, 0));
  EXPECT_FALSE(manager.InitializeScript(-1));
  manager.SpriteNotifyScript(-1, "s", true, true);
  EXPECT_TRUE(log.Contains("( CScriptManager \\ ScriptUpdate ) : Script introuvable"));
  EXPECT_TRUE(log.Contains("( CScriptManager \\ InitializeScript ) : Script introuvable"));
  EXPECT_TRUE(log.Contains("( CScriptManager \\ SpriteNotifyScript ) : Script introuvable"));
}

TEST_F(ScriptManagerTest, AnErrorInsideAHandlerIsLoggedAndNeverEscapes) {
  ScriptHandle h = Load("faulty.scp", R"LUA(
    FAULTY = { calls = 0 }
    function FAULTY.Update() FAULTY.calls = FAULTY.calls + 1 RECORD('update') error('bad frame') end
    function FAULTY.ActionNotify() local t = nil return t.field end
  )LUA");
  // A failed Update still gives true and does not disable the script: the second call runs it
  // again, hence two records.
  EXPECT_TRUE(manager.ScriptUpdate(h, 0));
  EXPECT_TRUE(manager.ScriptUpdate(h, 0));
  EXPECT_EQ(records.size(), 2u);
  EXPECT_TRUE(log.Contains("\n/** LUA ERROR\nbad frame"));
  EXPECT_TRUE(
      log.Contains("Erreur dans CScript::Update() : l'exécution d'une fonction du script "
                   "FAULTY a rencontré une erreur !"));
  // A failed action handler gives false, unlike an absent one, which gives true.
  EXPECT_FALSE(manager.ActionNotifyScript(h, "x", "y", nullptr, 0));
  EXPECT_TRUE(log.Contains("attempt to index local 't' (a nil value)"));
  EXPECT_TRUE(log.Contains("Erreur dans CScript::ActionNotify()"));
  EXPECT_EQ(lua_gettop(manager.GetLuaState()), 0);
}

// Queued deliveries share one reporting handler: each fault is still reported with its message,
// the deliveries after it still run, and the stack is left as the flush found it.
TEST_F(ScriptManagerTest, AnErrorInAQueuedHandlerIsReportedAndTheFlushGoesOn) {
  ScriptHandle h = Load("queuefault.scp", R"LUA(
    QUEUEFAULT = {}
    function QUEUEFAULT.ActionNotify(name, event, data, value)
      RECORD(name .. ' ' .. value)
      if event == 'Bad' then error('broken ' .. name) end
      return 1
    end
  )LUA");
  lua_State* L = manager.GetLuaState();
  // With a value already below, a flush that clears the whole stack or pops one too many would be
  // noticed.
  lua_pushnumber(L, 7);  // something of the caller's below
  manager.QueueActionNotify(h, "first", "Bad", nullptr, 1);
  manager.QueueActionNotify(h, "second", "Good", nullptr, 2);
  manager.QueueActionNotify(h, "third", "Bad", nullptr, 3);
  manager.FlushActionNotifies();
  // Delivery keeps the order of queuing, and the fault in the first handler does not hold back the
  // two after it.
  EXPECT_EQ(records, (std::vector<std::string>{"first 1", "second 2", "third 3"}));
  EXPECT_TRUE(log.Contains("\n/** LUA ERROR\n"));
  EXPECT_TRUE(log.Contains("broken first"));
  EXPECT_TRUE(log.Contains("broken third"));
  EXPECT_TRUE(log.Contains("Erreur dans CScript::ActionNotify()"));
  ASSERT_EQ(lua_gettop(L), 1);
  EXPECT_EQ(lua_tonumber(L, 1), 7);
  lua_pop(L, 1);
}

TEST_F(ScriptManagerTest, InitializeSetsThisAndEveryDeletionRunsUnInitialize) {
  ScriptHandle h = Load("life.scp", R"LUA(
    LIFE = {}
    function LIFE.Initialize() RECORD('init ' .. type(LIFE.this)) end
    function LIFE.UnInitialize() RECORD('uninit') end
  )LUA");
  ScriptHandle bare = Load("bare.scp", "BARE = {}");
  EXPECT_TRUE(manager.InitializeScript(h));
  EXPECT_FALSE(manager.InitializeScript(bare));  // no Initialize: the chunk fails
  EXPECT_TRUE(log.Contains("/** LUA ERROR"));
  // Running UnInitialize by hand does not mark it as done: DestroyScript runs it again, which
  // gives the two "uninit" records. A script's UnInitialize has to cope with being run twice.
  EXPECT_TRUE(manager.UnInitializeScript(h));
  EXPECT_TRUE(manager.DestroyScript(h));
  EXPECT_FALSE(manager.DestroyScript(h));
  EXPECT_TRUE(log.Contains("( CScriptManager \\ DestroyScript ) : Script introuvable"));
  EXPECT_EQ(records, (std::vector<std::string>{"init userdata", "uninit", "uninit"}));

  // A second Create deletes every script, running its UnInitialize, before the new state.
  Load("again.scp", "AGAIN = { UnInitialize = function() RECORD('again gone') end }");
  // The record comes from the old state's RECORD, which must still work while the scripts are
  // deleted; it is not registered in the new state.
  ASSERT_TRUE(manager.Create(nullptr));
  EXPECT_EQ(records.back(), "again gone");
}

TEST_F(ScriptManagerTest, AScriptDestroyedFromItsOwnHandlerOutlivesTheCall) {
  ScriptHandle h = Load("self.scp", R"LUA(
    SELF = {}
    function SELF.Update() DESTROY() RECORD('still running') return 1 end
    function SELF.UnInitialize() RECORD('uninit') end
  )LUA");
  // The handler deletes the script it belongs to, so the manager must keep the object alive until
  // the call is over.
  RegisterCall("DESTROY", [this, h] { manager.DestroyScript(h); });
  // DESTROY takes the script out of the map and runs UnInitialize at once, yet Update goes on and
  // its 1 is still read. That is why "uninit" is recorded before "still running".
  EXPECT_TRUE(manager.ScriptUpdate(h, 0));
  EXPECT_EQ(manager.FindScript(h), nullptr);
  EXPECT_EQ(records, (std::vector<std::string>{"uninit", "still running"}));
}

TEST_F(ScriptManagerTest, FlushDeliversWhatIsQueuedDuringTheFlush) {
  ScriptHandle h = Load("queue.scp", R"LUA(
    QUEUE = {}
    function QUEUE.ActionNotify(name, event, data, value)
      RECORD(name .. ' ' .. event .. ' ' .. value)
      if event == 'First' then QUEUE_AGAIN() end
    end
  )LUA");
  RegisterCall("QUEUE_AGAIN", [this, h] {
    manager.QueueActionNotify(h, "Inner", "Second", nullptr, 2);
    manager.FlushActionNotifies();  // nested: the running flush delivers it
  });
  manager.QueueActionNotify(h, "Outer", "First", nullptr, 1);
  // No script has the handle -1, so no Lua handler runs for this entry, but the host is still told
  // of it.
  manager.QueueActionNotify(-1, "dummy", "SetCursor", nullptr, 12);
  manager.FlushActionNotifies();
  EXPECT_EQ(records, (std::vector<std::string>{"Outer First 1", "Inner Second 2"}));
  // Outer and dummy are queued first, and Outer's handler adds Inner behind them. Were the nested
  // flush to deliver by itself, Inner would come before dummy.
  const std::vector<std::string> hooked = {std::to_string(h) + " Outer First 1",
                                           "-1 dummy SetCursor 12",
                                           std::to_string(h) + " Inner Second 2"};
  EXPECT_EQ(host.events, hooked);
  EXPECT_EQ(manager.QueuedActionNotifies(), 0u);
}

TEST_F(ScriptManagerTest, QueuedTextsAreCopiesWhateverTheirLength) {
  ScriptHandle h = Load("texts.scp", R"LUA(
    TEXTS = {}
    function TEXTS.ActionNotify(name, event) RECORD(name .. '|' .. event) end
  )LUA");
  // The sends below pair short and long texts in all four ways and end with two empty ones.
  const std::string longName(70, 'n'), longEvent(90, 'e');
  std::string name = "Short", event = "Clic";
  manager.QueueActionNotify(h, name.c_str(), event.c_str(), nullptr, 0);
  // The replacement has the same length and is written over the same characters, so a queue that
  // kept only the pointers would deliver XXXXX and YYYY.
  name.replace(0, 5, "XXXXX");
  event.replace(0, 4, "YYYY");
  manager.QueueActionNotify(h, longName.c_str(), "Clic", nullptr, 0);
  manager.QueueActionNotify(h, "Short", longEvent.c_str(), nullptr, 0);
  manager.QueueActionNotify(h, longName.c_str(), longEvent.c_str(), nullptr, 0);
  manager.QueueActionNotify(h, "", "", nullptr, 0);
  manager.FlushActionNotifies();
  EXPECT_EQ(records,
            (std::vector<std::string>{"Short|Clic", longName + "|Clic", "Short|" + longEvent,
                                      longName + "|" + longEvent, "|"}));
}

// Texts sent again are pushed from the registry: whatever the order, the number of different
// texts, lengths that differ by one, texts past the kept length, a null text and a new Lua state,
// each handler call gets its own texts as strings equal to the literals.
TEST_F(ScriptManagerTest, NotificationTextsArriveIntactWhenTheyRepeat) {
  const char* const kCode = R"LUA(
    REPEAT = {}
    function REPEAT.ActionNotify(name, event)
      RECORD(tostring(name) .. '|' .. tostring(event) .. '|' .. (event == 'Clic' and 'Clic' or '-'))
    end
  )LUA";
  // One text is exactly as long as those that are kept, the other one character longer.
  const std::string longText(65, 'L'), keptText(64, 'K');
  // Cli, Clic and Clic2 differ by one character at the end, and some texts come back in the other
  // role: a and b, then b and a. The button and Clic pair returns after other texts have come
  // between.
  const std::vector<std::pair<const char*, const char*>> sends = {
      {"button", "Clic"},
      {"button", "Cli"},
      {"button", "Clic2"},
      {"a", "b"},
      {"c", "d"},
      {"button", "Clic"},
      {keptText.c_str(), longText.c_str()},
      {"e", "f"},
      {"b", "a"},
      {longText.c_str(), keptText.c_str()},
      {"button", "Clic"},
      {"Clic", "button"},
      {"", "Clic"}};
  std::vector<std::string> expected;
  // The third part repeats the comparison made in Lua: only an event equal to the literal 'Clic'
  // gives "Clic", any other gives "-".
  for (const auto& [name, event] : sends)
    expected.push_back(std::string(name) + "|" + event + "|" +
                       (std::string(event) == "Clic" ? "Clic" : "-"));
  // The second round opens a new Lua state, whose registry holds none of the texts kept in the
  // first. RECORD has to be registered again for the same reason.
  for (int state = 0; state < 2; ++state) {
    SCOPED_TRACE(state ? "a new state" : "the first state");
    if (state) {
      ASSERT_TRUE(manager.Create(nullptr));
      scripttest::RegisterRecord(manager, records);
    }
    records.clear();
    ScriptHandle h = Load("repeat.scp", kCode);
    for (int pass = 0; pass < 2; ++pass)
      for (size_t i = 0; i < sends.size(); ++i) {
        // The parity changes with the pass, so each pair is sent both ways: the first goes
        // directly in pass 0 and through the queue in pass 1.
        if ((i + pass) % 2)
          manager.QueueActionNotify(h, sends[i].first, sends[i].second, nullptr, 0);
        else
          manager.ActionNotifyScript(h, sends[i].first, sends[i].second, nullptr, 0);
        // Flushing after every send keeps direct and queued calls in the order of the list.
        manager.FlushActionNotifies();
      }
    // A null name becomes nil, not an empty string, and tostring writes it as "nil".
    manager.ActionNotifyScript(h, nullptr, "Clic", nullptr, 0);
    std::vector<std::string> twice = expected;
    twice.insert(twice.end(), expected.begin(), expected.end());
    twice.push_back("nil|Clic|Clic");
    EXPECT_EQ(records, twice);
  }
}

TEST_F(ScriptManagerTest, TheTableAndItsHandlersAreLookedUpByNameAtEveryCall) {
  ScriptHandle h = Load("swap.scp", R"LUA(
    SWAP = {}
    function SWAP.Update() RECORD('first') return 1 end
    function SWAP.ActionNotify() RECORD('first action') end
  )LUA");
  EXPECT_TRUE(manager.ScriptUpdate(h, 0));
  // The script object stays the same while its table is replaced by one that has an Update but no
  // ActionNotify.
  manager.DoString("SWAP = { Update = function() RECORD('second') end }");
  // The new Update returns nothing, so the result is false; the old one would have given true.
  EXPECT_FALSE(manager.ScriptUpdate(h, 0));
  // The handler was there at load, so the call is still tried and fails in Lua, giving false. Had
  // it been absent from the start, the result would be true.
  EXPECT_FALSE(manager.ActionNotifyScript(h, "a", "b", nullptr, 0));  // no handler left
  manager.DoString("SWAP = 12");
  // Looking up Update in a number is a Lua error, and a failed Update gives true.
  EXPECT_TRUE(manager.ScriptUpdate(h, 0));
  EXPECT_EQ(records, (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(lua_gettop(manager.GetLuaState()), 0);
}

TEST_F(ScriptManagerTest, AFlushThatNeverEmptiesStopsAtTheCapAndKeepsTheRest) {
  ScriptHandle h = Load("loop.scp", R"LUA(
    LOOP = { count = 0 }
    function LOOP.ActionNotify() LOOP.count = LOOP.count + 1 AGAIN() end
  )LUA");
  // Each delivery queues exactly one more, so the queue never runs empty by itself.
  RegisterCall("AGAIN", [this, h] { manager.QueueActionNotify(h, "loop", "Again", nullptr, 0); });
  manager.QueueActionNotify(h, "loop", "Again", nullptr, 0);
  manager.FlushActionNotifies();
  // Global reads only global names, so the table's field is first copied into one.
  manager.DoString("LOOP_COUNT = LOOP.count");
  EXPECT_EQ(Global("LOOP_COUNT"), std::to_string(CScriptManager::kMaxFlushedNotifies));
  // One notification was queued by hand and 4096 by the handler; with 4096 delivered, the last one
  // waits for a later flush.
  EXPECT_EQ(manager.QueuedActionNotifies(), 1u);
  EXPECT_TRUE(log.Contains("FlushActionNotifies ) : 4096 notifications délivrées"));
}

TEST_F(ScriptManagerTest, GlobalsAreReadAndWrittenByName) {
  float number = 2.5f;
  const char* text = "hello";
  EXPECT_TRUE(manager.SetValueWithName("gNumber", 1, &number));
  // Kind 2 takes the address of a text pointer, kind 1 the address of a float. A wrong kind would
  // make the manager read the pointer as something else, and the compiler cannot notice it.
  EXPECT_TRUE(manager.SetValueWithName("gText", 2, &text));
  // Kind 0 stores nil and is the one kind here that needs no value pointer.
  EXPECT_TRUE(manager.SetValueWithName("gGone", 0, nullptr));
  manager.DoString("gSum = gNumber * 2 gJoined = gText .. '!' gTable = {} gFlag = 1 < 2");

  ScriptValue v;
  ASSERT_TRUE(manager.GetValueWithName("gSum", &v));
  EXPECT_EQ(v.kind, 1);
  EXPECT_FLOAT_EQ(v.number, 5.0f);
  v.text = "an older and longer text";
  ASSERT_TRUE(manager.GetValueWithName("gJoined", &v));
  EXPECT_EQ(v.kind, 2);
  EXPECT_EQ(v.text, "hello!") << "the text replaces what the value held";
  // A comparison gives the number 1, so a flag reads back as kind 1.
  ASSERT_TRUE(manager.GetValueWithName("gFlag", &v));
  EXPECT_EQ(v.kind, 1);
  EXPECT_FLOAT_EQ(v.number, 1.0f);
  ASSERT_TRUE(manager.GetValueWithName("gGone", &v));
  EXPECT_EQ(v.kind, 0);

  // The mark values show that a table leaves the result as it was. The call still returns true, so
  // a caller has to set the kind beforehand to notice.
  v.kind = 9;
  v.text = "untouched";
  ASSERT_TRUE(manager.GetValueWithName("gTable", &v));
  EXPECT_EQ(v.kind, 9);
  EXPECT_EQ(v.text, "untouched");
  EXPECT_TRUE(log.Contains("GetValueWithName ) : Type non supporté par cette fonction"));

  EXPECT_FALSE(manager.SetValueWithName("gNumber", 5, &number));
  EXPECT_TRUE(log.Contains("SetValueWithName ) : Type 5 non supporté par cette fonction"));
  // The refused kind changed nothing: gNumber still holds 2.5, which Global cuts to "2".
  EXPECT_EQ(Global("gNumber"), "2");
  EXPECT_FALSE(manager.SetValueWithName(nullptr, 1, &number));
  EXPECT_FALSE(manager.SetValueWithName("gNumber", 1, nullptr));
  EXPECT_FALSE(manager.GetValueWithName(nullptr, &v));
  EXPECT_TRUE(log.Contains("GetValueWithName ) : Argument 1 invalide"));
}

TEST_F(ScriptManagerTest, ScriptArraysGoThroughTheGameScriptsFunctions) {
  int saveFile = 0;
  // Emptied so that the check below covers only the two calls: a game script without these
  // functions gives false, but logs nothing.
  log.Clear();
  EXPECT_FALSE(manager.LoadGlobalArray(&saveFile));
  EXPECT_FALSE(manager.SaveGlobalArray(&saveFile, "gInventory"));
  EXPECT_EQ(log.Text(), "");

  // The functions are plain globals outside the SAVEARRAYS table, so any loaded script can supply
  // them. The file pointer reaches them as a userdata.
  Load("savearrays.scp", R"LUA(
    SAVEARRAYS = {}
    function SaveGlobalArray(file, name) RECORD('save ' .. type(file) .. ' ' .. name) end
    function LoadGlobalArray(file) RECORD('load ' .. type(file)) error('damaged') end
  )LUA");
  EXPECT_TRUE(manager.SaveGlobalArray(&saveFile, "gInventory"));
  // The load function records its call before it fails, so the record is there although the result
  // is false.
  EXPECT_FALSE(manager.LoadGlobalArray(&saveFile));
  EXPECT_TRUE(log.Contains("Erreur lors de l'execution de LoadGlobalArray"));
  EXPECT_EQ(records, (std::vector<std::string>{"save userdata gInventory", "load userdata"}));
}

TEST(ScriptManagerMainScript, RunsTheWholeFileAtCreationAndReInit) {
  testsupport::LogCapture log;
  scripttest::MemorySource source;
  scripttest::RecordingHost host;
  // The counter shows how often the file ran in one and the same Lua state.
  source.Add("Scp\\Global.scp", "gRuns = (gRuns or 0) + 1 gLast = 12");  // no final line break
  CScriptManager manager;
  manager.SetSource(&source);
  manager.SetHost(&host);
  ASSERT_TRUE(manager.Create("Scp\\Global.scp"));
  // The main script's name is passed on as written, unlike the name given to CreateScript, which
  // is put in capitals.
  EXPECT_EQ(source.reads.back(), "Scp\\Global.scp");
  // ReInit reads the file again and runs it in the state already open, so gRuns reaches 2; in a
  // new state it would be 1 again.
  ASSERT_TRUE(manager.ReInit());
  ScriptValue v;
  manager.GetValueWithName("gLast", &v);
  EXPECT_FLOAT_EQ(v.number, 12.0f);
  manager.GetValueWithName("gRuns", &v);
  EXPECT_FLOAT_EQ(v.number, 2.0f);

  // Takes the place of the earlier text under the same name with one that ends in the middle of an
  // assignment, so both ReInit and Create meet a syntax error.
  source.Add("Scp\\Global.scp", "gLast = ");
  EXPECT_FALSE(manager.ReInit());
  EXPECT_TRUE(
      log.Contains("CScriptManager::ReInit() : erreur lors de l'exécution de Scp\\Global.scp"));
  EXPECT_FALSE(manager.Create("Scp\\Global.scp"));
  EXPECT_TRUE(log.Contains("Création de table de script impossible"));
  EXPECT_NE(manager.GetLuaState(), nullptr) << "a failed global script leaves the state open";
}

TEST(ScriptManagerMainScript, DeveloperModeReadsTheDiskFolders) {
  scripttest::MemorySource source;
  scripttest::RecordingHost host;
  host.devMode = true;
  // The keys are the full paths the manager has to ask for: the folder followed by the script's
  // name. The main script keeps its spelling, while the room's name is put in capitals.
  source.disk["D:\\GAME\\CMN\\CMN\\Scp\\Global.scp"] = "gFromDisk = 1";
  source.disk["D:\\GAME\\CMN\\CMN\\SCP\\ROOM.SCP"] = "ROOM = {}";
  CScriptManager manager;
  manager.SetSource(&source);
  manager.SetHost(&host);
  ASSERT_TRUE(manager.Create("Scp\\Global.scp"));
  ScriptHandle h = CScriptManager::NewScriptHandle();
  ASSERT_TRUE(manager.CreateScript(nullptr, h, "scp\\room.scp"));
  EXPECT_EQ(manager.FindScript(h)->GetPath(), "D:\\GAME\\CMN\\CMN\\SCP\\ROOM.SCP");
  // Both scripts came from `disk`; in developer mode nothing may be asked for by its plain data
  // name.
  EXPECT_TRUE(source.reads.empty());
}

}  // namespace
