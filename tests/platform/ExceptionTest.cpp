/*
 * Checks the DirectX error name tables and the functions that turn an error code into an
 * exception. The tables are tested for size, order and known values, because the name in a message
 * comes from a search through them. The raisers are then called with table codes and foreign
 * codes, and the caught exceptions must carry the expected text and the unchanged code. The last
 * test covers cut messages, copies and a null text.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/Exception.h"

namespace {

TEST(ErrorNames, DirectDrawTableLayout) {
  // One DD_OK entry, 110 DDERR_ names and 79 D3DERR_ names make 190.
  ASSERT_EQ(std::size(DirectDrawErrorNames), 190u);
  EXPECT_EQ(DirectDrawErrorNames[0].code, 0);
  EXPECT_STREQ(DirectDrawErrorNames[0].name, "DD_OK");
  std::set<HRESULT> codes;
  std::string previousDdName;
  uint32_t previousD3dCode = 0;
  int ddCount = 0, d3dCount = 0;
  // The table has two sorted parts: DDERR_ names by alphabet, then D3DERR_ codes by rising value.
  // A new entry must keep its part's order and must not reuse a code. The empty name and the zero
  // code before the loop let the first entry of each part pass.
  for (const DirectXErrorName& e : DirectDrawErrorNames) {
    EXPECT_TRUE(codes.insert(e.code).second) << e.name << " repeats a code";
    std::string name = e.name;
    if (name.rfind("DDERR_", 0) == 0) {
      EXPECT_EQ(d3dCount, 0) << name << " after the D3DERR_ codes";
      EXPECT_LT(previousDdName, name) << "alphabetical order";
      previousDdName = name;
      ++ddCount;
    } else if (name.rfind("D3DERR_", 0) == 0) {
      uint32_t code = static_cast<uint32_t>(e.code);
      EXPECT_GT(code, previousD3dCode) << name << " out of value order";
      EXPECT_EQ(code & 0xFFFF0000u, 0x88760000u) << name;
      previousD3dCode = code;
      ++d3dCount;
    }
  }
  EXPECT_EQ(ddCount, 110);
  EXPECT_EQ(d3dCount, 79);
  struct Known {
    HRESULT code;
    uint32_t value;
  };
  // Some names stand for general COM codes, such as 0x80004001 for DDERR_UNSUPPORTED, so not all
  // values share the upper half 0x8876.
  const Known known[] = {
      {DDERR_SURFACELOST, 0x887601C2},      {DDERR_SURFACEBUSY, 0x887601AE},
      {DDERR_WASSTILLDRAWING, 0x8876021C},  {DDERR_UNSUPPORTED, 0x80004001},
      {DDERR_INVALIDPARAMS, 0x80070057},    {DDERR_GENERIC, 0x80004005},
      {DDERR_OUTOFMEMORY, 0x8007000E},      {D3DERR_NOTINBEGINSTATEBLOCK, 0x88760836},
      {DDERR_NOTINITIALIZED, 0x800401F0},   {DDERR_ALREADYINITIALIZED, 0x88760005},
      {D3DERR_BADMAJORVERSION, 0x887602BC}, {D3DERR_INVALIDVERTEXFORMAT, 0x88760800},
  };
  for (const Known& k : known) EXPECT_EQ(static_cast<uint32_t>(k.code), k.value);
}

TEST(ErrorNames, DirectInputTableLayout) {
  ASSERT_EQ(std::size(DirectInputErrorNames), 30u);
  EXPECT_STREQ(DirectInputErrorNames[0].name, "DI_OK");
  EXPECT_EQ(static_cast<uint32_t>(DirectInputErrorNames[26].code), 0x80040205u);
  // Entry 26 has a code but an empty name; a message for it shows empty brackets.
  EXPECT_STREQ(DirectInputErrorNames[26].name, "");
  EXPECT_STREQ(DirectInputErrorNames[29].name, "DIERR_EFFECTPLAYING");
}

// Returns a copy of the caught exception, so the checks also go through its copy constructor. If
// nothing is raised, the failure is recorded and a blank exception lets the caller finish.
template <typename E, typename Raise>
E Catch(Raise raise) {
  try {
    raise();
  } catch (const E& e) {
    return e;
  }
  ADD_FAILURE() << "nothing raised";
  return E("", 0);
}

TEST(ErrorRaisers, MessagesNameTheLastMatchingCodeAndThePlace) {
  struct Case {
    bool directInput;
    const char* where;
    uint32_t code;
    const char* message;
  };
  // A code outside the table empties the whole message, place included, but the exception still
  // keeps the code. That differs from 0x80040205, which is found with an empty name and so gives
  // the full text with empty brackets. Where several Direct Input names share a code, as for
  // 0x80070005, the last one in the table wins.
  const Case cases[] = {
      {false, "CDirectDrawSurface::Lock", 0x887601C2,
       "Direct Draw (DDERR_SURFACELOST) : CDirectDrawSurface::Lock\n"},
      {false, "X", 0, "Direct Draw (DD_OK) : X\n"},
      {false, "Blit", 0x12345678, ""},
      {false, "CDirectDrawPalette::Create", 300, ""},  // not a DirectX code: empty message
      {true, "DXDispatch, mouse handling", 0x8007001E,
       "Direct Input (DIERR_INPUTLOST) : DXDispatch, mouse handling\n"},
      {true, "CDirectInput::DriverBegin", 0x80070002,
       "Direct Input (DIERR_OBJECTNOTFOUND) : CDirectInput::DriverBegin\n"},
      {true, "CDirectInputDevice::Driver", 0x80070005,
       "Direct Input (DIERR_HANDLEEXISTS) : CDirectInputDevice::Driver\n"},
      {true, "P", 0x80040205, "Direct Input () : P\n"},
  };
  for (const Case& c : cases) {
    HRESULT code = static_cast<HRESULT>(c.code);
    if (c.directInput) {
      auto e = Catch<Vorngen::CDirectInputException>([&] { ThrowDirectInputError(c.where, code); });
      EXPECT_STREQ(e.what(), c.message);
      EXPECT_EQ(e.Code(), code);
    } else {
      auto e = Catch<Vorngen::CDirectDrawException>([&] { ThrowDirectDrawError(c.where, code); });
      EXPECT_STREQ(e.what(), c.message);
      EXPECT_EQ(e.Code(), code);
    }
  }
}

TEST(ErrorRaisers, LongPlaceIsCutAndCopiesKeepMessageAndCode) {
  std::string where(3000, 'w');
  // Without this flag a raiser that returned normally would skip all the checks in the handler and
  // pass.
  bool caught = false;
  try {
    ThrowDirectDrawError(where.c_str(), DDERR_SURFACEBUSY);
  } catch (const Vorngen::CException& e) {
    caught = true;
    std::string message = e.what();
    // The text before the place takes 34 characters, so 989 letters of it fit and the closing
    // newline is lost.
    EXPECT_EQ(message.size(), 1023u);
    EXPECT_EQ(message.rfind("Direct Draw (DDERR_SURFACEBUSY) : www", 0), 0u);
    // Caught through the base class, so the cast proves that the object thrown is still the
    // derived type that holds the code.
    auto* dd = dynamic_cast<const Vorngen::CDirectDrawException*>(&e);
    ASSERT_NE(dd, nullptr);
    Vorngen::CDirectDrawException copy(*dd);
    EXPECT_EQ(std::string(copy.what()), message);
    EXPECT_EQ(copy.Code(), DDERR_SURFACEBUSY);
  }
  EXPECT_TRUE(caught);
  Vorngen::CException plain("Win32 clock initialization failed.");
  Vorngen::CException copy = plain;
  EXPECT_STREQ(copy.what(), "Win32 clock initialization failed.");
  // A null text must become an empty message, so what() can be used as a string.
  EXPECT_STREQ(Vorngen::CException(static_cast<const char*>(nullptr)).what(), "");
}

}  // namespace
