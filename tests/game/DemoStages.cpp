// The playthrough's stages: when a screen has stood long enough, the visibility check and the
// frame's hash; the stored stages read and compared, or written with their pictures.
#include "game/DemoStages.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/save/SaveManager.h"
#include "display/DirectDrawWindow.h"
#include "display/InputState.h"
#include "engine/Core.h"
#include "engine/CoreLinks.h"
#include "game/DemoScreenCheck.h"
#include "game/screens/MenuScreen.h"
#include "host/Png.h"
#include "host/Random.h"
#include "platform/CpuInfo.h"
#include "support/SurfacePicture.h"
#include "ui/Interface.h"

namespace demotest {

namespace {

using namespace Vorngen;

// FPU, time-stamp counter, CMOV, MMX, SSE and SSE2: what every x86-64 processor has, without
// AVX2 or the 3DNow! forms, so that the frames do not depend on the machine.
constexpr uint32_t kFrameFeatures = 0x06808011;

// The core's save services on one evening, with a French keyboard: the saves' dates are in the
// load page's list.
class CFixedDaySaveServices : public CCoreSaveServices {
 public:
  using CCoreSaveServices::CCoreSaveServices;
  std::tm LocalTime() override {
    std::tm evening{};
    evening.tm_year = 2026 - 1900;
    evening.tm_mon = 9;
    evening.tm_mday = 17;
    evening.tm_hour = 20;
    evening.tm_min = 45;
    return evening;
  }
  int KeyboardLanguageId() override { return 1036; }
};

// FNV-1a over the pixels as 0x00RRGGBB, row after row.
uint64_t HashPixels(const std::vector<uint32_t>& pixels) {
  uint64_t hash = 0xcbf29ce484222325ull;
  for (uint32_t pixel : pixels)
    for (int shift = 0; shift < 32; shift += 8) {
      hash ^= (pixel >> shift) & 0xFF;
      hash *= 0x100000001b3ull;
    }
  return hash;
}

std::string Hex(uint64_t value) {
  std::ostringstream text;
  text << std::hex;
  text.width(16);
  text.fill('0');
  text << value;
  return text.str();
}

// "07-HUD-Salle.png": the stage's number and its screen.
std::string PictureName(size_t number, const std::string& screen) {
  std::string name = (number < 9 ? "0" : "") + std::to_string(number + 1) + "-" + screen;
  for (char& c : name)
    if (c == ' ') c = '-';
  return name + ".png";
}

// One stage a line, "screen<TAB>hash"; lines starting with '#' are comments.
std::vector<CStageWatch::Stage> ReadStages(const std::string& file) {
  std::vector<CStageWatch::Stage> stages;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    const size_t tab = line.rfind('\t');
    if (line.empty() || line[0] == '#' || tab == std::string::npos) continue;
    stages.push_back({line.substr(0, tab), std::strtoull(line.c_str() + tab + 1, nullptr, 16)});
  }
  return stages;
}

}  // namespace

CStageWatch::CStageWatch(std::string storedFile)
    : m_storedFile(std::move(storedFile)), m_features(CpuFeatureFlags) {
  if (const char* folder = std::getenv("OMBRA_UPDATE_FRAMES")) m_updateFolder = folder;
  CpuFeatureFlags = kFrameFeatures;
}

CStageWatch::~CStageWatch() { CpuFeatureFlags = m_features; }

void CStageWatch::StoreIn(std::string storedFile, std::string picturePrefix) {
  m_storedFile = std::move(storedFile);
  m_picturePrefix = std::move(picturePrefix);
  m_stages.clear();
  m_screen.clear();
  m_passes = 0;
}

bool CStageWatch::StandsStill() const {
  CCore* core = CCore::PeekInstance();
  CInterface* ui = core ? core->GetCurInterface() : nullptr;
  auto* menu = dynamic_cast<CMenuInterface*>(ui);
  return ui && !core->GetVideoItem() && !core->IsTransitionRunning() && !ui->GetDragged() &&
         InputState.buttons == 0 && !(menu && !menu->IsMenuShown());
}

void CStageWatch::AfterFrame() {
  CCore* core = CCore::PeekInstance();
  if (!core) return;
  CSaveManager* saves = core->GetSaveManager();
  if (saves && (!m_fixedDay || saves->Services() != m_fixedDay.get())) {
    m_fixedDay = std::make_unique<CFixedDaySaveServices>(*core);
    saves->SetServices(m_fixedDay.get());
  }
  const std::string screen = ShownScreenName();
  if (screen != m_screen) {
    m_screen = screen;
    m_passes = 0;
  }
  if (!StandsStill()) {
    if (m_passes < kSettlePasses) m_passes = 0;
    return;
  }
  if (++m_passes == kSettlePasses) Look(screen);
}

void CStageWatch::Look(const std::string& screen) {
  CCore* core = CCore::GetInstance();
  const int gw = core->GetGameWidth(), gh = core->GetGameHeight();
  const std::vector<uint32_t> frame = testsupport::ReadPicture(BackBufferSurface, gw, gh);
  m_stages.push_back({screen, HashPixels(frame)});
  if (!m_updateFolder.empty()) {
    std::filesystem::create_directories(m_updateFolder);
    host::WritePng(
        m_updateFolder + "/" + m_picturePrefix + PictureName(m_stages.size() - 1, screen),
        frame.data(), gw, gh, gw * 4);
  }
  // Told at once: a playthrough that stops further on still names the cells.
  const ::testing::AssertionResult shown = demotest::ShownAsClicked();
  if (!shown) ADD_FAILURE() << shown.message();
  // A movie lasts a number of frames that varies from run to run (its threads decode in real
  // time), and the game seeds its random numbers by the clock when a movie ends: what comes after
  // the look does not hang on it.
  host::Srand(static_cast<uint32_t>(m_stages.size()));
}

::testing::AssertionResult CStageWatch::FramesAsStored() const {
  if (!m_updateFolder.empty()) {
    const std::string file =
        m_updateFolder + "/" + std::filesystem::path(m_storedFile).filename().string();
    std::ofstream out(file);
    std::ifstream stored(m_storedFile);
    for (std::string line; std::getline(stored, line) && !line.empty() && line[0] == '#';)
      out << line << "\n";
    for (size_t i = 0; i < m_stages.size(); ++i)
      out << m_stages[i].screen << "\t" << Hex(m_stages[i].hash) << "\n";
    return out ? ::testing::AssertionSuccess() << "written to " << file
               : ::testing::AssertionFailure() << "cannot write " << file;
  }
  const std::vector<Stage> stored = ReadStages(m_storedFile);
  std::ostringstream differences;
  for (size_t i = 0; i < std::max(stored.size(), m_stages.size()); ++i) {
    const auto text = [](const std::vector<Stage>& stages, size_t i) {
      return i < stages.size() ? stages[i].screen + " " + Hex(stages[i].hash) : std::string("-");
    };
    if (text(stored, i) != text(m_stages, i))
      differences << "\n  stage " << i + 1 << ": stored " << text(stored, i) << ", now "
                  << text(m_stages, i);
  }
  if (differences.str().empty())
    return ::testing::AssertionSuccess() << m_stages.size() << " stages as stored";
  return ::testing::AssertionFailure()
         << "the stages differ from " << m_storedFile << differences.str()
         << "\n(scripts/update-frame-hashes writes the new ones and their pictures)";
}

}  // namespace demotest
