// The stages of a demo playthrough: each screen the game shows, once it has stood for a few
// frames with nothing moving on the way to it (no movie, transition, drag, button held or menu
// still opening), is looked at once for each time it comes: the check that what is clicked is
// what is shown (a failure of the test at once when it fails), and the hash of its frame,
// compared at the end with the stages stored in a text file of the test tree. With
// OMBRA_UPDATE_FRAMES=DIR in the environment the stages are written to DIR instead, with each
// frame as a PNG for review (scripts/update-frame-hashes).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Vorngen {
class CCoreSaveServices;
}

namespace demotest {

// Each stage is also where the game's random numbers are seeded by the stage's number, and the
// saves take their dates from one fixed evening: the frames are then the same from run to run.
class CStageWatch {
 public:
  // Passes a screen stands before it is looked at.
  static constexpr int kSettlePasses = 8;

  // The stored hashes are of frames drawn by the plain SSE2 forms of the drawing code: the
  // processor features are those of such a processor while the watch lives.
  explicit CStageWatch(std::string storedFile);
  ~CStageWatch();
  CStageWatch(const CStageWatch&) = delete;
  CStageWatch& operator=(const CStageWatch&) = delete;

  // Run after each frame of the game.
  void AfterFrame();

  // From now on the stages are compared with those of storedFile (and written under its name
  // in the update mode), counted from the first again, their pictures named with the prefix.
  void StoreIn(std::string storedFile, std::string picturePrefix);

  // The stages came in the stored order with the stored frames; in the update mode the stages
  // are written and this passes.
  ::testing::AssertionResult FramesAsStored() const;

  struct Stage {
    std::string screen;
    uint64_t hash;
  };

 private:
  bool StandsStill() const;
  void Look(const std::string& screen);

  std::unique_ptr<Vorngen::CCoreSaveServices> m_fixedDay;
  std::string m_storedFile;
  std::string m_picturePrefix;
  std::string m_updateFolder;
  uint32_t m_features;
  std::vector<Stage> m_stages;
  std::string m_screen;
  int m_passes = 0;
};

}  // namespace demotest
