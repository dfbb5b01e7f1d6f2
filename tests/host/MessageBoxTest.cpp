/*
 * Message boxes are answered in two ways here: without a display the text goes to the debug sink
 * and a default answer comes back, and with an installed backend the call and its answer pass
 * through that object. The display check is tested apart, with its settings given as arguments.
 */
#include <gtest/gtest.h>

#include <string>

#include "host/DebugOutput.h"
#include "host/MessageBox.h"

namespace {

// The sink writes into this object's text, so the destructor must uninstall it before the string
// goes away.
struct SinkCapture {
  SinkCapture() {
    host::SetDebugSink([](const char* t, void* u) { *static_cast<std::string*>(u) += t; }, &text);
  }
  ~SinkCapture() { host::SetDebugSink(nullptr, nullptr); }
  std::string text;
};

TEST(MessageBox, HeadlessLogsAndAnswersTheDefault) {
  SinkCapture sink;
  struct Case {
    int buttons;
    int defaultAnswer;
    int expected;
  };
  const Case cases[] = {
      {host::MB_OK, host::IDOK, host::IDOK},
      {host::MB_OKCANCEL, host::IDCANCEL, host::IDCANCEL},
      {host::MB_YESNO, host::IDNO, host::IDNO},
      {host::MB_YESNO, host::IDYES, host::IDYES},
      {host::MB_YESNO, host::IDOK, host::IDYES},  // not a button of the box: the first one
  };
  for (const Case& c : cases)
    EXPECT_EQ(ShowMessageBox("Ombra", "Quitter ?", c.buttons, c.defaultAnswer), c.expected);
  EXPECT_NE(sink.text.find("[Ombra] Quitter ?\n"), std::string::npos);
}

TEST(MessageBox, HeadlessWhenDummyDriverOrNoDisplay) {
  EXPECT_TRUE(host::IsHeadless("dummy", ":0", nullptr));
  EXPECT_TRUE(host::IsHeadless(nullptr, nullptr, nullptr));
  // Empty strings count the same as variables that are not set.
  EXPECT_TRUE(host::IsHeadless("x11", "", ""));
  EXPECT_FALSE(host::IsHeadless(nullptr, ":0", nullptr));
  EXPECT_FALSE(host::IsHeadless("wayland", nullptr, "wayland-0"));
}

TEST(MessageBox, InstalledBackendReceivesTheCall) {
  struct Recorder : host::IMessageBoxBackend {
    int Show(const std::string& title, const std::string& text, int buttons, int) override {
      seen = title + "|" + text + "|" + std::to_string(buttons);
      return host::IDNO;
    }
    std::string seen;
  } recorder;
  host::SetMessageBoxBackend(&recorder);
  EXPECT_EQ(ShowMessageBox("T", "X", host::MB_YESNO, host::IDYES), host::IDNO);
  // The recorder is a local object, so it must be taken out before the test returns.
  host::SetMessageBoxBackend(nullptr);
  EXPECT_EQ(recorder.seen, "T|X|4");
}

}  // namespace
