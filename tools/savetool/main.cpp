// savetool: prints a save file's header, thumbnail size and records, the game's sections field
// by field, read as the engine reads them; a file the engine would refuse is refused with the
// reason.
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "authoring/PrintedText.h"
#include "common/ToolArgs.h"
#include "common/ToolInput.h"
#include "common/ToolMain.h"
#include "core/save/SaveFile.h"
#include "core/save/SaveManager.h"
#include "game/GameSaveManager.h"
#include "game/dialog/DialogManager.h"
#include "game/inventory/Combi.h"
#include "game/inventory/CombiManager.h"
#include "game/inventory/Inventory.h"
#include "game/stores/CombiHistory.h"
#include "game/stores/DistribCatalogue.h"
#include "game/stores/IdeogramBook.h"
#include "game/stores/Journal.h"
#include "host/Clock.h"

using namespace Vorngen;
using authoring::EscapedText;
using authoring::QuotedText;

namespace {

// Turns a save file into readable lines. Run decides whether a thumbnail block is expected, Dump
// loads the bytes, and Read walks the header and then the records in file order with one input
// cursor. The game's sections are parsed by the Print functions from that same cursor, so each has
// to end exactly where the next record begins. Lines gather in a string instead of going straight
// to the output, which lets Dump run Read again with the opposite thumbnail choice and keep that
// trial silent.
const char kUsage[] =
    "usage: savetool dump FILE [--thumbnail | --no-thumbnail]\n"
    "  slot saves (Save.NNN) hold a thumbnail; quick and temporary saves (*.tmp) do not\n";

using Print = std::function<void(const std::string&)>;

// Ages print as the save stores them: signed, against the one clock the whole dump reads.
std::string Object(const CInventoryObject& object, uint32_t now) {
  // The unsigned subtraction wraps and the cast makes it signed: with now at 5000, a time of 2000
  // gives 3000 and a time of 7000 gives -2000, not a huge positive number.
  return QuotedText(object.name) + " (age " +
         std::to_string(static_cast<int32_t>(now - object.time)) + " ms, serial " +
         std::to_string(object.serial) + ")";
}

// Rules, combination instances and history records all carry a CCombi, so they share this printer;
// the caller's indent sets the lines under its own heading.
void PrintElements(const CCombi& combi, const std::string& indent, uint32_t now,
                   const Print& print) {
  auto element = [&](const char* role, const CCombiElement& e) {
    print(indent + role + " " + Object(e.object, now) + ", state " + std::to_string(e.state) +
          ", kept " + (e.kept ? "1" : "0"));
  };
  for (const CCombiElement& e : combi.operands) element("operand", e);
  for (const CCombiElement& e : combi.results) element("result", e);
}

void PrintInstances(const char* what, const CCombiManager::InstanceTable& instances, uint32_t now,
                    const Print& print) {
  // Indexed by the instance's phase, so the names must stay in the order of the phase values, one
  // for each.
  static const char* const kPhases[] = {"operand", "result", "finished"};
  for (const auto& [serial, instance] : instances) {
    // An instance may have no rule, so it is tested before being dereferenced and "none" stands
    // in, unquoted, to differ from a rule really called that.
    print(std::string("  ") + what + " combination " + std::to_string(serial) + ": rule " +
          (instance.rule ? QuotedText(*instance.rule) : std::string("none")) + ", phase " +
          std::to_string(instance.phase) + " (" + kPhases[instance.phase] + "), info " +
          QuotedText(instance.combi.info));
    PrintElements(instance.combi, "    ", now, print);
  }
}

// Section 6, read as the game reads it.
// The tagged values of a script block in their order, as the scripts read them back: what they
// make of them (a table's fields, the names of globals) is the scripts' own.
void PrintScriptBlock(const std::vector<uint8_t>& block, const Print& print) {
  // The block gets an input of its own: its bytes were already taken from the file with the
  // record, and reading them here must not move the file's cursor.
  CMemorySaveInput in(block);
  uint8_t tag = 0;
  while (ReadSaveByte(in, tag)) {
    if (tag == kScriptTagTable) {
      print("  table");
    } else if (tag == kScriptTagNumber) {
      // A number is stored as the 32 bits of a float. Copying the bits, not converting the
      // integer, recovers it: 0x3F800000 prints as 1, where a conversion would give 1065353216.
      int32_t bits = 0;
      ReadSaveInt32(in, bits);
      float value;
      std::memcpy(&value, &bits, sizeof value);
      char text[32];
      // Nine significant digits are enough to tell any two different floats apart, so distinct
      // stored values never print alike.
      std::snprintf(text, sizeof text, "%.9g", value);
      print(std::string("  number ") + text);
    } else {
      // A text is a 32-bit length followed by that many bytes, so the string is sized first and
      // filled in place; no terminator is looked for.
      int32_t length = 0;
      ReadSaveInt32(in, length);
      std::string text(static_cast<size_t>(length), '\0');
      in.Read(text.data(), text.size());
      print("  text " + QuotedText(text));
    }
  }
}

// The whole section is loaded before the first line is printed, so a damaged journal adds nothing
// to the dump and Read reports it with its record number.
bool PrintJournal(CSaveInput& in, const std::string& at, const Print& print) {
  CJournal journal;
  if (!journal.LoadJournal(in)) return false;
  print(at + "journal, " + std::to_string(journal.Entries().size()) + " entries, page " +
        std::to_string(journal.CurrentPage()) + " of " + std::to_string(journal.PageCount()));
  // Indexed by the entry's kind: a new kind needs its name added here at the matching position.
  static const char* const kKinds[] = {"text", "video", "comics", "picture", "sprite"};
  for (const CNewsEntry& entry : journal.Entries())
    print("  " + std::string(kKinds[entry.kind]) + " " + std::to_string(entry.id) + " " +
          QuotedText(entry.first) + " " + QuotedText(entry.second));
  return true;
}

// Section 7, read as the game reads it (against the game's own class table), then the
// combination block in its order.
bool PrintInventory(CSaveInput& in, const std::string& at, uint32_t now, const Print& print) {
  CSavedInventory s;
  // The clock reading passed in here is the one Object later subtracts from. Using a fresh reading
  // in either place would shift every printed age by the time spent between the two.
  if (!ReadSavedInventory(in, CCombiManager(), now, s)) return false;
  print(at + "inventory, tab " + std::to_string(s.currentTab) + ", objective " +
        std::to_string(s.objectiveId) + ", priority objective " +
        std::to_string(s.priorityObjectiveId));
  for (int t = 0; t < kInventoryTabs; ++t)
    for (const auto& [cell, object] : s.tabs[t])
      print("  tab " + std::to_string(t) + " (" + std::to_string(cell.first) + ", " +
            std::to_string(cell.second) + "): " + Object(object, now));
  for (const CInventoryObject& object : s.caph) print("  obtained: " + Object(object, now));
  // An empty name means that nothing is held, so the line is left out.
  if (!s.hand.name.empty())
    print("  in hand: " + Object(s.hand, now) + ", sprite " + QuotedText(s.handSprite));
  print("  combination serial " + std::to_string(s.combiSerial) + ", decomposition serial " +
        std::to_string(s.decompositionSerial));
  for (const auto& [name, value] : s.flags)
    print("  flag " + QuotedText(name) + " = " + std::to_string(value));
  for (const std::string& rule : s.performedRules) print("  performed " + QuotedText(rule));
  const CCombiManager& combis = *s.combis;
  for (const auto& [name, marked] : combis.MarkedResults())
    print("  marked result " + QuotedText(name));
  for (const auto& [id, rule] : combis.Rules()) {
    print("  rule " + QuotedText(id) + ", info " + QuotedText(rule.info));
    PrintElements(rule, "    ", now, print);
  }
  PrintInstances("pending", combis.PendingCombis(), now, print);
  PrintInstances("performed", combis.DoneCombis(), now, print);
  print("  next object serial " + std::to_string(s.objectSerial));
  return true;
}

// Section 8: the played subjects, the ideogram book, the vending catalogue, the history.
bool PrintInterfaceStates(CSaveInput& in, const std::string& at, uint32_t now, const Print& print) {
  std::set<std::string> played;
  CIdeogramBook book;
  std::vector<std::pair<std::string, int32_t>> stocks;
  CCombiHistory history;
  // These four reads share one cursor, and their order is the order of the parts in the file. The
  // short circuit stops at the first failure, since whatever follows a damaged part could not be
  // located. Printing waits until all four have succeeded.
  if (!CScriptDialogManager::ReadPlayedSubjects(in, played) || !book.LoadIdeogramBook(in) ||
      !CDistribCatalogue::ReadDistribStocks(in, stocks) || !history.LoadCombiHistory(in, now))
    return false;
  print(at + "interface states");
  for (const std::string& subject : played) print("  played subject " + QuotedText(subject));
  std::string known;
  // The list runs by ideogram number, not by the order of learning: ideogram 4 learnt with order 2
  // and ideogram 9 with order 1 give "4 (order 2), 9 (order 1)". The separator is added only once
  // something is already in the list.
  for (int i = 0; i < CIdeogramBook::kIdeogramCount; ++i)
    if (book.Orders()[i] != CIdeogramBook::kNotLearnt)
      known += (known.empty() ? "" : ", ") + std::to_string(i) + " (order " +
               std::to_string(book.Orders()[i]) + ")";
  print("  known ideograms: " + (known.empty() ? std::string("none") : known));
  for (const auto& [name, stock] : stocks)
    print("  catalogue " + QuotedText(name) + ": stock " + std::to_string(stock));
  print("  combination history: " + std::to_string(history.Records().size()) + " records");
  for (size_t i = 0; i < history.Records().size(); ++i) {
    const CCombi& record = history.Records()[i];
    // Records are numbered from 1 in the output, so index 0 shows as record 1.
    print("  history record " + std::to_string(i + 1) + ", info " + QuotedText(record.info));
    PrintElements(record, "    ", now, print);
  }
  return true;
}

// Returns the exit status as well, so a caller can report and leave in one statement. The message
// goes to the error stream, apart from the dump.
int Fail(const char* what) {
  std::fprintf(stderr, "savetool: %s\n", what);
  return 1;
}

// The length test comes first because the unsigned s.size() - n would wrap for a string shorter
// than the suffix. Letter case counts.
bool EndsWith(const std::string& s, const char* suffix) {
  const size_t n = std::strlen(suffix);
  return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

// Reads a save's bytes as the engine does, with or without a thumbnail block, into the printed
// lines; on a refusal `fault` says why. `whole` tells whether the records ended with the file.
bool Read(const std::vector<uint8_t>& bytes, bool thumbnail, std::string& out, std::string& fault,
          bool& whole) {
  auto print = [&out](const std::string& line) { out += line + "\n"; };
  // Returns false so that each check can end in "return refuse(...)". Lines printed before the
  // refusal stay in out and show how far the reading got.
  auto refuse = [&fault](std::string why) {
    fault = std::move(why);
    return false;
  };
  // Cleared before anything can fail, so a refusal at any point leaves it false.
  whole = false;
  const uint32_t now = host::TimeGetTime();
  CMemorySaveInput in(bytes);
  char signature[3];
  uint8_t version = 0;
  int32_t count = 0;
  std::string description, date;
  // The signature has no terminator, hence the comparison of exactly three bytes; it is made only
  // when all three were read.
  if (!in.Read(signature, 3) || std::memcmp(signature, "SAV", 3) != 0) {
    return refuse("not a save file (signature)");
  }
  if (!ReadSaveByte(in, version) || !ReadSaveInt32(in, count)) return refuse("truncated header");
  if (!ReadSaveText(in, description, "description") || !ReadSaveText(in, date, "date")) {
    return refuse("bad description or date");
  }
  // Nothing is printed until the fixed part of the header has been read, so a file that fails up
  // to here yields only the reason.
  print("signature: SAV");
  print("version: " + std::to_string(version));
  print("records: " + std::to_string(count));
  print("description: " + QuotedText(description));
  print("date: " + QuotedText(date));
  bool userBlock = false;
  int32_t userValue = 0;
  // The user block is optional: false means it was cut short, while userBlock tells whether there
  // was one.
  if (!ReadSaveUserBlock(in, userBlock, userValue)) return refuse("truncated user block");
  if (userBlock) print("user value: " + std::to_string(userValue));
  if (thumbnail) {
    int32_t width = 0, height = 0;
    // Eight bytes are the two 32-bit sides. Testing for them first separates a file that ends too
    // early from one that holds an unacceptable size.
    if (in.Remaining() < 8) return refuse("truncated thumbnail");
    if (!ReadSaveThumbnailSize(in, width, height)) {
      return refuse("bad thumbnail size " + std::to_string(width) + " x " + std::to_string(height));
    }
    print("thumbnail: " + std::to_string(width) + " x " + std::to_string(height));
    // Read only to bring the cursor to the first record. At four bytes a pixel, 160 x 120 takes
    // 76800 bytes; the sides are widened before multiplying so that the product is not computed in
    // 32 bits.
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    in.Read(pixels.data(), pixels.size());
  } else {
    print("thumbnail: none");
  }

  // Without this test a negative count would skip the loop and pass for a save with no records.
  if (count < 0) return refuse("negative record count");
  for (int32_t i = 1; i <= count; ++i) {
    const std::string at = "record " + std::to_string(i) + ": ";
    // Tested before each record to tell a count that is too high from a damaged record: with a
    // count of 5 and three records in the file, the fourth turn stops here and reports 3.
    if (in.Remaining() == 0) {
      return refuse("the record count is " + std::to_string(count) + " but the file holds " +
                    std::to_string(i - 1) + " records");
    }
    SaveRecord record;
    if (!ReadSaveRecord(in, record)) {
      return refuse(at + "truncated or damaged (type " + std::to_string(record.type) + ")");
    }
    const std::string name = EscapedText(record.name);
    switch (record.type) {
      case kSaveRecordNumber: {
        char value[32];
        std::snprintf(value, sizeof value, "%.9g", record.number);
        print(at + "number " + name + " = " + value);
        break;
      }
      case kSaveRecordString:
        print(at + "string " + name + " = " + QuotedText(record.text));
        break;
      case kSaveRecordBoolean:
        print(at + "boolean " + name + " = " + (record.flag ? "true" : "false"));
        break;
      case kSaveRecordInventory:
        print(at + "inventory " + name);
        break;
      case kSaveRecordScriptBlock:
        print(at + "script block, " + std::to_string(record.block.size()) + " bytes");
        PrintScriptBlock(record.block, print);
        break;
      // Unlike the script block, whose bytes came with the record, the game's three sections are
      // still to be read from the file's cursor.
      case CGameSaveManager::kJournalSection:
        if (!PrintJournal(in, at, print)) return refuse(at + "damaged journal section");
        break;
      case CGameSaveManager::kInventorySection:
        if (!PrintInventory(in, at, now, print)) return refuse(at + "damaged inventory section");
        break;
      case CGameSaveManager::kInterfaceSection:
        if (!PrintInterfaceStates(in, at, now, print)) {
          return refuse(at + "damaged interface states section");
        }
        break;
      // The length of an unknown record's body is not known here, so it cannot be stepped over to
      // reach the next one.
      default:
        return refuse(at + "undefined record type " + std::to_string(record.type));
    }
  }
  // Leftover bytes are no refusal: the result is still true, and whole tells Dump that the
  // thumbnail choice may have been wrong.
  if (in.Remaining() != 0) print("trailing bytes: " + std::to_string(in.Remaining()));
  whole = in.Remaining() == 0;
  return true;
}

int Dump(const std::string& path, bool thumbnail) {
  std::vector<uint8_t> bytes;
  if (!tools::ReadInputFile("savetool", path, bytes, CSaveManager::kMaxSaveFileBytes)) return 1;

  std::string out, fault;
  bool whole = false;
  const bool read = Read(bytes, thumbnail, out, fault, whole);
  // Printed even after a refusal, so the part that could be read is still shown.
  std::fputs(out.c_str(), stdout);
  if (read && whole) return 0;
  // A slot save read without its thumbnail, or the other way round, reads out of step.
  std::string otherOut, otherFault;
  bool otherWhole = false;
  // The opposite choice counts only if it reads every record and ends exactly at the end of the
  // file. Its lines and its reason are dropped; only the hint uses the result.
  const bool other = Read(bytes, !thumbnail, otherOut, otherFault, otherWhole) && otherWhole;
  const char* hint = thumbnail ? "; without a thumbnail (--no-thumbnail) the file reads whole"
                               : "; with a thumbnail (--thumbnail) the file reads whole";
  if (!read) return Fail((fault + (other ? hint : "")).c_str());
  if (other) return Fail((std::string("bytes left after the records") + hint).c_str());
  // Here the records were read, bytes were left over and the other choice does no better. The dump
  // already names the trailing bytes, so this counts as success.
  return 0;
}

int Run(int argc, char** argv) {
  tools::CToolArgs args("savetool", kUsage);
  if (!args.Parse(argc, argv, {{"--thumbnail"}, {"--no-thumbnail"}})) return args.Status();
  const std::vector<std::string>& o = args.Operands();
  if (o.size() != 2 || o[0] != "dump") return args.Usage();
  if (args.Has("--thumbnail") && args.Has("--no-thumbnail"))
    return args.Bad("--thumbnail and --no-thumbnail exclude each other");
  const std::string& path = o[1];
  // An explicit option wins over the name. Without one, Save.001 is read with a thumbnail and
  // quick.tmp without.
  const bool thumbnail =
      args.Has("--thumbnail") || (!args.Has("--no-thumbnail") && !EndsWith(path, ".tmp"));
  return Dump(path, thumbnail);
}

}  // namespace

int main(int argc, char** argv) { return tools::GuardedMain("savetool", argc, argv, Run); }
