// The HUD's dialogue commands: the subjects, retorts and speakers that scripts build and play.
#include <cstdint>
#include <string>

#include "game/CommandArgs.h"
#include "game/MainInterface.h"
#include "game/dialog/DialogManager.h"
#include "platform/DebugLog.h"

namespace Vorngen {

namespace {

// Connects the dialogue commands of scripts to the dialogue manager. Each row reads its arguments
// from left to right and passes them to the manager once all of them are there; otherwise Refused
// logs the command with its arguments and answers "0". Answers that are names or numbers go
// through CMainInterface::Answer, which keeps the string alive for the caller. Most rows leave the
// HUD itself alone; CloseSubjects is the one that also ends the dialogue on screen.
const char* Refused(const char* command, const char* arguments) {
  LogMessage("Erreur ( CMainInterface \\ OnCommand ) : arguments de %s invalides : \"%s\" !\n",
             command, arguments);
  return "0";
}

const char* Flag(bool on) { return on ? "1" : "0"; }

// The manager is fetched again at each use, so the table holds no reference to it and can be built
// before it.
CScriptDialogManager& Dialog() { return GetDialogManager(); }

// The name given to Refused is written by hand in each row; keep it equal to the row's own name,
// or the log will point to another command.
const HudCommandRow kRows[] = {
    {"ResetSubjects",
     [](CMainInterface&, const char*) -> const char* {
       Dialog().ResetSubjects();
       return "1";
     }},
    {"AddSubject",
     [](CMainInterface&, const char* args) -> const char* {
       CArgReader in(args);
       std::string name;
       int32_t id = 0, flag = 0;
       // The tests stop at the first argument that is missing, before the manager is touched, so a
       // refused command leaves no half-made subject.
       if (!in.Word(name) || !in.Int(id) || !in.Int(flag)) return Refused("AddSubject", args);
       // The flag has to be exactly 1 to count as set; a 2 is taken as false, unlike the last
       // argument of SetDialogFlag.
       Dialog().AddSubject(name, id, flag == 1);
       return "1";
     }},
    {"AddSpeaker",
     [](CMainInterface&, const char* args) -> const char* {
       CArgReader in(args);
       std::string name;
       int32_t r = 0, g = 0, b = 0;
       if (!in.Word(name) || !in.Int(r) || !in.Int(g) || !in.Int(b))
         return Refused("AddSpeaker", args);
       // The colour is packed with its high byte full: components 255, 128 and 0, if
       // ColorComponent leaves them as they are, give 0xFFFF8000. The shifts bind tighter than the
       // "|", so no brackets are needed.
       Dialog().AddSpeaker(name, CColor(0xFF000000u | ColorComponent(r) << 16 |
                                        ColorComponent(g) << 8 | ColorComponent(b)));
       return "1";
     }},
    {"AddSubjectRetort",
     [](CMainInterface&, const char* args) -> const char* {
       CArgReader in(args);
       std::string subject, speaker;
       int32_t id = 0;
       // The order is subject, speaker, then text id; two names swapped by a script can't be
       // noticed here, since both are plain words.
       if (!in.Word(subject) || !in.Word(speaker) || !in.Int(id))
         return Refused("AddSubjectRetort", args);
       Dialog().AddSubjectRetort(subject, speaker, id);
       return "1";
     }},
    {"ProposeSubjects",
     [](CMainInterface&, const char*) -> const char* {
       Dialog().ProposeSubjects(true);
       return "1";
     }},
    {"CloseSubjects",
     [](CMainInterface& hud, const char*) -> const char* {
       // The HUD's dialogue is ended first, which unlocks the scene and shows the HUD again, and
       // then the manager stops proposing subjects. The answer is null, not "1".
       hud.EndDialog();
       Dialog().ProposeSubjects(false);
       return nullptr;
     }},
    {"ContinueRetort",
     [](CMainInterface&, const char*) -> const char* {
       Dialog().ContinueRetort();
       return "1";
     }},
    {"WhoHasToTalk",
     [](CMainInterface& hud, const char*) -> const char* {
       // Answer copies the name into the HUD, as a pointer into a local string would be dead once
       // the handler returned.
       return hud.Answer(Dialog().WhoHasToTalk());
     }},
    {"PlaySubject",
     [](CMainInterface&, const char* args) -> const char* {
       CArgReader in(args);
       std::string name;
       // The subject is chosen by name here and by number in PlaySubjectId; both answer "1" once
       // the argument is read, whatever the manager does with it.
       if (!in.Word(name)) return Refused("PlaySubject", args);
       Dialog().PlaySubject(name);
       return "1";
     }},
    {"PlaySubjectId",
     [](CMainInterface&, const char* args) -> const char* {
       CArgReader in(args);
       int32_t id = 0;
       if (!in.Int(id)) return Refused("PlaySubjectId", args);
       Dialog().PlaySubjectId(id);
       return "1";
     }},
    {"EndCurrentRetort",
     [](CMainInterface&, const char* args) -> const char* {
       CArgReader in(args);
       int32_t id = 0;
       if (!in.Int(id)) return Refused("EndCurrentRetort", args);
       // The answer is the manager's own result, so "0" may mean either a missing id, which is
       // also logged, or a false from EndCurrentRetort.
       return Flag(Dialog().EndCurrentRetort(id));
     }},
    {"EndSubject",
     [](CMainInterface&, const char*) -> const char* {
       Dialog().EndSubject();
       return "1";
     }},
    {"CurrentSubject",
     [](CMainInterface& hud, const char*) -> const char* {
       return hud.Answer(Dialog().CurrentSubjectName());
     }},
    {"CurrentSpeaker",
     [](CMainInterface& hud, const char*) -> const char* {
       return hud.Answer(Dialog().CurrentSpeakerName());
     }},
    {"LastSpeaker",
     [](CMainInterface& hud, const char*) -> const char* {
       return hud.Answer(Dialog().LastSpeaker());
     }},
    {"SetDialogFlag",
     [](CMainInterface&, const char* args) -> const char* {
       CArgReader in(args);
       std::string subject;
       int32_t bits = 0, set = 0;
       if (!in.Word(subject) || !in.Int(bits) || !in.Int(set))
         return Refused("SetDialogFlag", args);
       // Several bits can be given in one number; the last argument sets them for any value but 0
       // and clears them for 0.
       Dialog().SetDialogFlag(subject, bits, set != 0);
       return "1";
     }},
    {"GetDialogFlag",
     [](CMainInterface&, const char* args) -> const char* {
       CArgReader in(args);
       std::string subject;
       int32_t bits = 0;
       if (!in.Word(subject) || !in.Int(bits)) return Refused("GetDialogFlag", args);
       // The result is reduced to "1" or "0", so a script that asks for several bits at once
       // doesn't learn which of them answered.
       return Flag(Dialog().GetDialogFlag(subject, bits) != 0);
     }},
    {"CurrentRetort",
     [](CMainInterface& hud, const char*) -> const char* {
       // The number is made into text first; the temporary string is moved into the HUD's answer.
       return hud.Answer(std::to_string(Dialog().CurrentRetortId()));
     }},
};

}  // namespace

// OnCommand searches these rows after the HUD's own, so a name added here must not already be in
// that table.
std::span<const HudCommandRow> HudDialogCommandRows() { return kRows; }

}  // namespace Vorngen
