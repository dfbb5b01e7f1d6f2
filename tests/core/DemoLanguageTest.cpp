// The demo's string tables: French by default and English for the English languages, the English
// table translating every entry of the French one.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <ostream>
#include <set>
#include <string>

#include "HeadlessEngineFixture.h"
#include "Startup.h"
#include "authoring/CoreRootWriter.h"
#include "core/Core.h"
#include "core/files/StringManager.h"

namespace {

using namespace Vorngen;

// The ids of a string table's source lines (comments and blank lines left out).
std::set<std::string> SourceIds(const std::string& relative) {
  std::ifstream in(authoring::DemoSourceFolder() + "/" + relative);
  std::set<std::string> ids;
  std::string line;
  while (std::getline(in, line))
    if (!line.empty() && line[0] != '#') ids.insert(line.substr(0, line.find('\t')));
  return ids;
}

TEST(DemoStrings, TheEnglishTableTranslatesEveryFrenchEntry) {
  const std::set<std::string> french = SourceIds(authoring::kMainStringSource);
  ASSERT_FALSE(french.empty());
  EXPECT_EQ(SourceIds(authoring::kEnglishStringSource), french);
}

struct LanguageCase {
  const char* loc;  // null: no LOC option
  const char* play;
  const char* quit;
};

void PrintTo(const LanguageCase& c, std::ostream* out) { *out << (c.loc ? c.loc : "no LOC"); }

class DemoLanguage : public coretest::HeadlessEngineTest,
                     public ::testing::WithParamInterface<LanguageCase> {};

// The game started with each language reads the main string file of that language's folder,
// the common (French) one when the language has none.
TEST_P(DemoLanguage, TheGameReadsTheTextsOfItsLanguage) {
  const LanguageCase& c = GetParam();
  std::map<std::string, std::string> options = {{"LOG", "1"}};
  if (c.loc) options["LOC"] = c.loc;
  ASSERT_TRUE(authoring::WriteEngineConfig(exe, root, options));
  ASSERT_TRUE(CreateEngine(exe)) << Log();
  const CStringManager& strings = CCore::GetInstance()->GetStringManager();
  EXPECT_STREQ(strings.GetString(3), c.play);
  EXPECT_STREQ(strings.GetString(4), c.quit);
  DestroyEngine();
}

INSTANTIATE_TEST_SUITE_P(Languages, DemoLanguage,
                         ::testing::Values(LanguageCase{nullptr, "Jouer", "Quitter le phare ?"},
                                           LanguageCase{"FR", "Jouer", "Quitter le phare ?"},
                                           LanguageCase{"UK", "Play", "Leave the lighthouse?"},
                                           LanguageCase{"US", "Play", "Leave the lighthouse?"},
                                           LanguageCase{"GE", "Jouer", "Quitter le phare ?"}),
                         [](const ::testing::TestParamInfo<LanguageCase>& info) {
                           return std::string(info.param.loc ? info.param.loc : "Default");
                         });

}  // namespace
