// The DirectX information library: opening by banner, the DirectX level, DLL versions and the
// result codes with their texts.
#include <gtest/gtest.h>

#include "display/DXInfo.h"
#include "host/MessageBox.h"

namespace {

using namespace Vorngen;

// Keeps only the last box, with a count of those shown, so a test can also prove that no warning
// appeared.
class RecordingBox : public host::IMessageBoxBackend {
 public:
  int Show(const std::string& title, const std::string& text, int, int) override {
    this->title = title;
    this->text = text;
    ++shown;
    return host::IDOK;
  }
  std::string title, text;
  int shown = 0;
};

// Swaps the message box backend for the recording one and puts the old one back afterwards, since
// the host's backend is shared between tests.
class DXInfoTest : public ::testing::Test {
 protected:
  void SetUp() override { m_previous = host::SetMessageBoxBackend(&box); }
  void TearDown() override { host::SetMessageBoxBackend(m_previous); }
  std::string Text(const DXInfo& info) {
    std::string text;
    info.GetErrorText(&text);
    return text;
  }
  RecordingBox box;

 private:
  host::IMessageBoxBackend* m_previous = nullptr;
};

TEST_F(DXInfoTest, TheBannerOpensItAndTheLevelIsSeven) {
  DXInfo info;
  EXPECT_EQ(Text(info), "Le code d'erreur n'a pas encore été initialisé.");
  // Starts as true, so the false expected below must have been written by GetError.
  bool set = true;
  EXPECT_EQ(info.GetError(&set), kDXInfoUnset);
  EXPECT_FALSE(set);
  ASSERT_TRUE(info.Init("Vorn DXInfo v1.0.0.1"));
  EXPECT_EQ(Text(info), "La derniere fonction à reussi.");
  EXPECT_EQ(info.GetDXVersion(), 7);
  EXPECT_TRUE(info.Close());
  // Only an open object can be closed. The second Close fails and leaves the not-open status
  // behind.
  EXPECT_FALSE(info.Close());
  EXPECT_EQ(info.GetStatus(), kDXInfoNotOpen);
  EXPECT_EQ(box.shown, 0);
}

TEST_F(DXInfoTest, AnotherHeaderTextWarnsWholeAndLeavesItClosed) {
  DXInfo info;
  // Over 300 characters, so a message built in a fixed buffer would lose its end. The comparison
  // below wants the header text whole.
  const std::string header = "Vorn DXInfo v" + std::string(300, '9');
  EXPECT_FALSE(info.Init(header.c_str()));
  EXPECT_EQ(box.title, "Vorn DXInfo v1.0.0.1");
  EXPECT_EQ(box.text,
            "Erreur : La library Vorn DxInfo est une version Vorn DXInfo v1.0.0.1 alors "
            "que le .h est une version " +
                header);
  EXPECT_EQ(info.GetDXVersion(), 0);
  EXPECT_EQ(info.GetStatus(), kDXInfoNotOpen);
  EXPECT_EQ(Text(info), "L'objet n'est pas initialisé.");
}

TEST_F(DXInfoTest, DllVersionsByIdentifier) {
  DXInfo info;
  std::string text;
  EXPECT_FALSE(info.GetDllVersionText(100, &text));
  EXPECT_EQ(info.GetStatus(), kDXInfoNotOpen);
  ASSERT_TRUE(info.Init(kDXInfoBanner));
  // Identifiers 100 to 127 are answered, both ends included; 99 and 128 lie just outside and give
  // no version. Success leaves the status at kDXInfoUnset.
  struct Case {
    int id;
    bool ok;
    int code;
    const char* text;
  } cases[] = {{100, true, kDXInfoUnset, "4.7.700"},
               {127, true, kDXInfoUnset, "4.7.700"},
               {99, false, kDXInfoNoVersion, ""},
               {128, false, kDXInfoNoVersion, ""}};
  for (const Case& c : cases) {
    // Emptied each time, so that a refused identifier can't pass with the text of the case before
    // it.
    text.clear();
    EXPECT_EQ(info.GetDllVersionText(c.id, &text), c.ok) << c.id;
    EXPECT_EQ(info.GetStatus(), c.code) << c.id;
    EXPECT_EQ(text, c.text) << c.id;
  }
  EXPECT_FALSE(info.GetDllVersionText(100, nullptr));
  EXPECT_EQ(info.GetStatus(), kDXInfoBadArgument);
  EXPECT_EQ(Text(info), "Un des arguments de la fonction est invalide.");

  int major = 0, minor = 0, build = 0;
  EXPECT_TRUE(info.GetDllVersion("C:\\WINDOWS\\SYSTEM\\ddraw.dll", &major, &minor, &build));
  // Checks three numbers at once: 4 * 10000 + 7 * 1000 + 700 = 47700.
  EXPECT_EQ(major * 10000 + minor * 1000 + build, 47700);
  EXPECT_FALSE(info.GetDllVersion("ombra.dll", &major, &minor, &build));
  EXPECT_EQ(info.GetStatus(), kDXInfoFileMissing);
  // The same missing file now succeeds, because a null output ends the call before the file is
  // looked at.
  EXPECT_TRUE(info.GetDllVersion("ombra.dll", nullptr, &minor, &build)) << "nothing to do";
  EXPECT_TRUE(info.GetFileVersionText("DINPUT.DLL", &text));
  EXPECT_EQ(text, "4.07.00.0700");
  // Sets a code outside the known ones to reach the fallback text.
  info.SetCodes(-1);
  EXPECT_EQ(Text(info), "Code d'erreur inconnu !");
}

}  // namespace
