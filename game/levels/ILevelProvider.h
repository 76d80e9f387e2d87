#pragma once

// Turns a level number into a loaded level (scenes, templates, or whatever the game does itself).
class ILevelProvider {
 public:
  virtual ~ILevelProvider() = default;
  virtual void LoadLevel(int number) = 0;
  virtual void Reload() = 0;
  virtual int LevelsCount() const = 0;
};
