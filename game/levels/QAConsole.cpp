/*
 * Lets a tester type a level number and swaps the open level scene for the matching build scene.
 * Awake connects the two buttons to OpenConsole and LoadLevel, and OnDestroy disconnects them, as
 * both listeners capture this.
 */
#include "game/levels/QAConsole.h"

#include <charconv>

#include "engine/scene/SceneManager.h"
#include "engine/scene/World.h"
#include "game/levels/GameC.h"

void QAConsole::Awake() {
  if (engine::Button* b = loadLevelButton.Get()) onLoad_ = b->OnClick().AddListener([this] { LoadLevel(); });
  if (engine::Button* b = showQAConsoleButton.Get())
    onShow_ = b->OnClick().AddListener([this] { OpenConsole(); });
}

void QAConsole::OnDestroy() {
  if (engine::Button* b = loadLevelButton.Get()) b->OnClick().RemoveListener(onLoad_);
  if (engine::Button* b = showQAConsoleButton.Get()) b->OnClick().RemoveListener(onShow_);
}

void QAConsole::OpenConsole() {
  isOpen = !isOpen;
  if (engine::GameObject* p = qaPanel.Get()) p->SetActive(isOpen);
}

int QAConsole::ParseLevel(std::string_view text) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  // std::from_chars accepts a minus sign but not a plus sign, so the plus is removed first.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The number must use up the whole text: "12a" stops early and "99999999999" overflows an int,
  // so both give 0.
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return 0;
  return value;
}

void QAConsole::LoadLevel() {
  // Without an input field the text is empty and the number is 0, which loads the scene at
  // firstBuildIndex.
  const int number = ParseLevel(levelInputField ? levelInputField->GetText() : std::string_view());
  if (engine::GameObject* p = qaPanel.Get()) p->SetActive(false);
  engine::SceneManager& scenes = GetWorld().Scenes();
  // The scene at position 0 stays open; the one at position 1 is taken as the level to replace.
  if (scenes.SceneCount() > 1)
    if (engine::Scene* open = scenes.GetSceneAt(1)) scenes.UnloadSceneAsync(*open);
  GameC::SetLevel(number);
  GameC::SetLevel(number);
  scenes.LoadSceneAsync(firstBuildIndex + number, engine::LoadSceneMode::Additive);
}
