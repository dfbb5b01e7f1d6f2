// What the engine core asks of the world model's code: reading a level file, registering the
// world's item loaders, starting and releasing the sprite library. The world installs its link at
// start-up; everything else the core does with levels, decors, scenes and items goes through their
// virtual operations.
#pragma once

#include <string>

namespace Vorngen {

class CLevel;

class IWorldLink {
 public:
  virtual ~IWorldLink() = default;
  // On success the caller owns the level; on failure it is null.
  virtual bool LoadLevel(const char* file, std::string& name, CLevel*& level) = 0;
  // Registers the loader of one of the world's item classes ("CFixedViewItem" ...).
  virtual bool RegisterItemLoader(const char* className) = 0;
  // At creation and after a display reset: the sprite library for the core's sprite format.
  virtual void InitializeSprLib() = 0;
  // At destruction and before a display reset.
  virtual bool ReleaseSprLib() = 0;
};

// The installed link, or null: the core then reads no level and has no world loader to register.
IWorldLink* GetWorldLink();
// Returns the link installed before.
IWorldLink* SetWorldLink(IWorldLink* link);

}  // namespace Vorngen
